# The manual page qxhost(1) and the bash and zsh completions, made from one source,
# docs/qxhost.1.md, by cmake/QxDocs.py (tests/package compares them with qxhost --help).
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "The manual page and the completions are made with python3; "
                      "-DQX_BUILD_DOCS=OFF builds without them")
endif()

set(QX_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
set(QX_DOCS_OUTPUTS ${QX_DOCS_DIR}/qxhost.1 ${QX_DOCS_DIR}/qxhost.1.gz ${QX_DOCS_DIR}/qxhost.bash ${QX_DOCS_DIR}/_qxhost)
add_custom_command(
  OUTPUT ${QX_DOCS_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QX_DOCS_DIR}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/QxDocs.py ${CMAKE_SOURCE_DIR}/docs/qxhost.1.md
          --version ${PROJECT_VERSION} --man ${QX_DOCS_DIR}/qxhost.1 --man-gz ${QX_DOCS_DIR}/qxhost.1.gz
          --bash ${QX_DOCS_DIR}/qxhost.bash --zsh ${QX_DOCS_DIR}/_qxhost
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/qxhost.1.md ${CMAKE_SOURCE_DIR}/cmake/QxDocs.py
  COMMENT "Making the manual page and the shell completions"
  VERBATIM)
add_custom_target(qxhost_docs ALL DEPENDS ${QX_DOCS_OUTPUTS})
