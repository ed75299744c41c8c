#!/usr/bin/env python3
"""qxhost's manual page and its bash and zsh completions, made from one source.

    QxDocs.py SOURCE --version V [--man OUT.1] [--man-gz OUT.1.gz] [--bash OUT] [--zsh OUT]
    QxDocs.py SOURCE --options     one line a command and option: "COMMAND<TAB>OPTION"

SOURCE (docs/qxhost.1.md) is Markdown of a small form, each line one of:

    # qxhost(1) -- TITLE           the page's title line
    ## SECTION                     a section
    ### COMMAND [SUBCOMMAND]        in the section "命令": one command
        qxhost ...                  indented four blanks: a synopsis or an example, as it stands;
                                    a command's first such line names its operands
    `--opt`, `-o` *VALUE*           a term: an option and its value
    : TEXT                          the term's description; more lines indented by two blanks
      可选：`a`、`b`                  a line of the description: the values to complete
    - TEXT                          a list item
    TEXT                            a paragraph; `code`, *italic* and **bold** within

The options of a command are its terms; an option's value is completed by its name
(DIR: folders, FILE and PATH: files, ID: the wizards of `qxhost wizards`, TEMPLATE-ID:
`qxhost render --list`) or from its 可选 line (名称=值: the names, followed by "=").
"""

import argparse
import gzip
import re
import sys

CHOICES = "可选："


class Option:
    def __init__(self, names, value, description):
        self.names = names              # ["-q", "--quiet"]
        self.value = value              # "DIR", or None for a flag
        self.description = description  # the lines after ":"
        self.choices = []
        for line in description:
            if line.startswith(CHOICES):
                self.choices = re.findall(r"`([^`]+)`", line)

    def kind(self):
        if self.value is None:
            return None
        if self.choices:
            return "names" if "=" in self.value else "choices"
        return {"DIR": "dir", "FILE": "file", "PATH": "file", "ID": "wizards",
                "TEMPLATE-ID": "templates"}.get(self.value, "none")

    def summary(self):
        """The first sentence of the description, without markup."""
        text = plain(join_lines(line for line in self.description if not line.startswith(CHOICES)))
        for stop in "。；（":
            text = text.split(stop)[0]
        return text


class Command:
    def __init__(self, words):
        self.words = words  # ["project", "new"]
        self.synopsis = []
        self.options = []
        self.summary = ""

    def operands(self):
        """The operand placeholders of the first synopsis line, in order."""
        if not self.synopsis:
            return []
        line = re.sub(r"\[[^\]]*\]", " ", self.synopsis[0])
        tokens = line.split()[1 + len(self.words):]
        valued = {name for option in self.options if option.value for name in option.names}
        operands, skip = [], False
        for token in tokens:
            if skip:
                skip = False
            elif token.startswith("-"):
                skip = token in valued
            elif token not in ("...", "\\", "|"):
                operands.append(token)
        return operands


def operand_kind(token):
    if "|" in token:
        return "choices", token.split("|")
    if token.endswith(".xml"):
        return "file:xml", []
    if token.endswith(".png"):
        return "file:png", []
    if token in ("FILE", "PATH"):
        return "file", []
    if token == "TEMPLATE-ID":
        return "templates", []
    return "none", []


def plain(text):
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]+)`", r"\1", text)
    return re.sub(r"\*([^*\s][^*]*)\*", r"\1", text).strip()


def is_term(lines, i):
    return lines[i].startswith("`") and i + 1 < len(lines) and lines[i + 1].startswith(": ")


def parse(source):
    """The page as (title, sections), sections as (name, blocks); and the global options
    and commands it names."""
    lines = source.split("\n")
    title, sections = "", []
    blocks = None
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("# "):
            title = line[2:].split("--", 1)[-1].strip()
        elif line.startswith("## "):
            blocks = []
            sections.append((line[3:].strip(), blocks))
        elif line.startswith("### "):
            blocks.append(("command", line[4:].split()))
        elif line.startswith("    "):
            code = []
            while i < len(lines) and lines[i].startswith("    "):
                code.append(lines[i][4:])
                i += 1
            blocks.append(("code", code))
            continue
        elif is_term(lines, i):
            description = []
            i += 1
            while i < len(lines) and (lines[i].startswith(": ") or lines[i].startswith("  ")):
                description.append(lines[i][2:].strip())
                i += 1
            blocks.append(("term", line, description))
            continue
        elif line.startswith("- "):
            blocks.append(("item", line[2:]))
        elif line.strip():
            paragraph = [line]
            while i + 1 < len(lines) and lines[i + 1].strip() and not re.match(r"(#|    |- |: )", lines[i + 1]) \
                    and not is_term(lines, i + 1):
                i += 1
                paragraph.append(lines[i])
            blocks.append(("para", paragraph))
        i += 1
    return title, sections


def model(sections):
    """The global options and the commands of the page."""
    globals_, commands = [], []
    for name, blocks in sections:
        command = None
        for block in blocks:
            if block[0] == "command" and name == "命令":
                command = Command(block[1])
                commands.append(command)
            elif block[0] == "code" and command and not command.synopsis:
                command.synopsis = block[1]
            elif block[0] == "para" and command and not command.summary:
                command.summary = re.split("[。；，：]", plain(join_lines(block[1])))[0]
            elif block[0] == "term" and name in ("全局选项", "命令"):
                term = block[1]
                names = re.findall(r"`(-[^`]+)`", term)
                value = re.search(r"\*([^*]+)\*", term)
                if not names:
                    continue
                option = Option(names, value.group(1) if value else None, block[2])
                (command.options if command else globals_).append(option)
    return globals_, commands


# The manual page

def roff_escape(text):
    text = text.replace("\\", "\\e")
    return text.replace("-", "\\-")


def is_cjk(c):
    return c != "" and "\u2e80" <= c <= "\u9fff" or "\uf900" <= c <= "\ufaff" or "\uff00" <= c <= "\uffef" or c in "“”"


# No line starts with a closing mark and none ends with an opening one.
NO_BREAK_BEFORE = "，。、；：）」』”？！》"
NO_BREAK_AFTER = "（「『“《"


def cjk_breaks(text):
    """The text with a break point (\\:) between two characters where one is Chinese:
    troff breaks lines only at blanks, and Chinese has none."""
    out = []
    for i, c in enumerate(text):
        out.append(c)
        following = text[i + 1] if i + 1 < len(text) else " "
        if (is_cjk(c) or is_cjk(following)) and not c.isspace() and not following.isspace() \
                and following not in NO_BREAK_BEFORE and c not in NO_BREAK_AFTER and following != "\\":
            out.append("\\:")
    return "".join(out)


def join_lines(lines):
    """Source lines as one line of text: no blank where Chinese meets Chinese."""
    text = ""
    for line in (line.strip() for line in lines):
        if text and not (is_cjk(plain(text)[-1:]) and is_cjk(plain(line)[:1])):
            text += " "
        text += line
    return text


def roff_inline(text):
    out, pos = [], 0
    for match in re.finditer(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*", text):
        out.append(roff_escape(text[pos:match.start()]))
        code, bold, italic = match.groups()
        if code is not None:
            out.append("\\fB" + roff_escape(code) + "\\fR")
        elif bold is not None:
            out.append("\\fB" + roff_escape(bold) + "\\fR")
        else:
            out.append("\\fI" + roff_escape(italic) + "\\fR")
        pos = match.end()
    out.append(roff_escape(text[pos:]))
    return roff_line(cjk_breaks("".join(out)))


def roff_line(text):
    # A line that starts with a dot or a quote would be a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def manual(title, sections, version):
    out = ['.\\" Made from docs/qxhost.1.md by cmake/QxDocs.py; edit that file.',
           '.TH QXHOST 1 "" "qxhost %s" "%s"' % (version, title),
           # Chinese lines have few blanks to stretch: ragged right.
           ".ad l"]
    for name, blocks in sections:
        out.append(".SH " + name)
        if name == "名称":
            # whatis and apropos read this line as it stands: no break points.
            out += [roff_escape(join_lines(b[1])) for b in blocks if b[0] == "para"]
            continue
        for block in blocks:
            kind = block[0]
            if kind == "command":
                out.append(".SS " + " ".join(block[1]))
            elif kind == "code":
                out += [".PP", ".RS 4", ".nf"] + [roff_line(roff_escape(line)) for line in block[1]] + [".fi", ".RE"]
            elif kind == "para":
                out += [".PP", roff_inline(join_lines(block[1]))]
            elif kind == "item":
                out += [".IP \\(bu 2", roff_inline(block[1])]
            elif kind == "term":
                out += [".TP", roff_inline(block[1])]
                text = [line for line in block[2] if not line.startswith(CHOICES)]
                out.append(roff_inline(join_lines(text)))
                for line in block[2]:
                    if line.startswith(CHOICES):
                        out += [".br", roff_inline(line)]
    return "\n".join(out) + "\n"


# The completions

def bash_words(words):
    return " ".join("'" + word.replace("'", "'\\''") + "'" for word in words)


def bash_completion(globals_, commands):
    def option_cases(options, indent):
        lines = []
        for option in options:
            kind = option.kind()
            if kind:
                lines.append("%s%s) _qxhost_values %s %s; return ;;" % (
                    indent, "|".join(option.names), kind, bash_words(option.choices)))
        return lines

    keys = [" ".join(command.words) for command in commands]
    top = sorted({command.words[0] for command in commands})
    subcommands = {}
    for command in commands:
        if len(command.words) > 1:
            subcommands.setdefault(command.words[0], []).append(command.words[1])
    out = ["# bash completion for qxhost. Made from docs/qxhost.1.md by cmake/QxDocs.py; edit that file.",
           "",
           "# Completes the value of one kind into COMPREPLY: dir, file, file:EXT, wizards,",
           "# templates, choices WORD..., names WORD... (each followed by \"=\"), none.",
           "_qxhost_values()",
           "{",
           "    local kind=$1 IFS=$'\\n'",
           "    shift",
           "    case $kind in",
           "    dir) COMPREPLY=($(compgen -d -- \"$cur\")); compopt -o filenames 2>/dev/null ;;",
           "    file) COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames 2>/dev/null ;;",
           "    file:*) COMPREPLY=($(compgen -f -X \"!*.${kind#file:}\" -- \"$cur\") $(compgen -d -- \"$cur\"))",
           "        compopt -o filenames 2>/dev/null ;;",
           "    wizards) COMPREPLY=($(compgen -W \"$(qxhost \"${globals[@]}\" -q wizards 2>/dev/null | cut -f1)\" -- \"$cur\"))",
           "        compopt -o filenames 2>/dev/null ;;",
           "    templates) COMPREPLY=($(compgen -W \"$(qxhost \"${globals[@]}\" -q render --list 2>/dev/null | cut -f1)\" -- \"$cur\")) ;;",
           "    choices) COMPREPLY=($(compgen -W \"$*\" -- \"$cur\")) ;;",
           "    names) COMPREPLY=($(compgen -W \"$*\" -S = -- \"$cur\")); compopt -o nospace 2>/dev/null ;;",
           "    esac",
           "}",
           "",
           "_qxhost()",
           "{",
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=",
           "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}",
           "    # --option=VALUE: bash splits the word at the '='.",
           "    if [[ $cur == = ]]; then",
           "        cur=",
           "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then",
           "        prev=${COMP_WORDS[COMP_CWORD - 2]}",
           "    fi",
           "    COMPREPLY=()",
           "    # The global options before the command (--home and --user go to qxhost's own",
           "    # calls below), then the command and its subcommand.",
           "    local -a globals=()",
           "    local i=1 word key= operands=0",
           "    while ((i < COMP_CWORD)); do",
           "        word=${COMP_WORDS[i]}",
           "        case $word in",
           "        --home | --user)",
           "            if [[ ${COMP_WORDS[i + 1]} == = ]]; then",
           "                globals+=(\"$word\" \"${COMP_WORDS[i + 2]}\"); ((i += 3))",
           "            else",
           "                globals+=(\"$word\" \"${COMP_WORDS[i + 1]}\"); ((i += 2))",
           "            fi",
           "            continue ;;",
           "        -*) ;;",
           "        *) key=$word; ((i++)); break ;;",
           "        esac",
           "        ((i++))",
           "    done",
           "    if [[ -z $key ]]; then",
           "        case $prev in",
           ] + option_cases(globals_, "        ") + [
           "        esac",
           "        if [[ $cur == -* ]]; then",
           "            COMPREPLY=($(compgen -W \"%s\" -- \"$cur\"))" % " ".join(n for o in globals_ for n in o.names),
           "        else",
           "            COMPREPLY=($(compgen -W \"%s\" -- \"$cur\"))" % " ".join(top),
           "        fi",
           "        return",
           "    fi",
           "    case $key in",
           ] + ["    %s)" % "|".join(subcommands)] * bool(subcommands) + [
           "        if ((i < COMP_CWORD)); then",
           "            key+=\" ${COMP_WORDS[i]}\"; ((i++))",
           "        else",
           "            case $key in",
           ] + ["            %s) COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")) ;;" % (name, " ".join(subs))
                for name, subs in subcommands.items()] + [
           "            esac",
           "            return",
           "        fi ;;",
           "    esac" if subcommands else "    *) ;;\n    esac",
           "    # The operands so far: the words that are no option and no option's value.",
           "    local -a valued=(%s)" % " ".join(n for c in commands for o in c.options if o.value for n in o.names),
           "    while ((i < COMP_CWORD)); do",
           "        word=${COMP_WORDS[i]}",
           "        if [[ $word == -* ]]; then",
           "            [[ \" ${valued[*]} \" == *\" $word \"* && ${COMP_WORDS[i + 1]} != = ]] && ((i++))",
           "        elif [[ $word != = && ${COMP_WORDS[i - 1]} != = ]]; then",
           "            ((operands++))",
           "        fi",
           "        ((i++))",
           "    done",
           "    case $key in",
           ]
    for command, key in zip(commands, keys):
        options = [n for o in command.options for n in o.names] + ["--help"]
        out.append("    %s)" % bash_words([key]))
        out.append("        case $prev in")
        out += option_cases(command.options, "        ")
        out.append("        esac")
        out.append("        if [[ $cur == -* ]]; then")
        out.append("            COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")); return" % " ".join(options))
        out.append("        fi")
        operands = command.operands()
        if operands:
            out.append("        case $operands in")
            for n, token in enumerate(operands):
                kind, choices = operand_kind(token)
                out.append("        %d) _qxhost_values %s %s ;;" % (n, kind, bash_words(choices)))
            out.append("        esac ;;")
        else:
            out[-1] += " ;;"
    out += ["    esac",
            "}",
            "complete -F _qxhost qxhost"]
    return "\n".join(out) + "\n"


def zsh_quote(text):
    return text.replace("'", "’").replace("[", "［").replace("]", "］").replace(":", "：")


def zsh_action(kind, choices):
    return {"dir": "_files -/", "file": "_files", "file:xml": "_files -g '*.xml(-.)'",
            "file:png": "_files -g '*.png(-.)'", "wizards": "_qxhost_wizards",
            "templates": "_qxhost_templates", "none": " "}.get(kind) or (
        "(" + " ".join(choices) + ")" if kind == "choices" else "_qxhost_names " + " ".join(choices))


def zsh_specs(options):
    specs = []
    for option in options:
        description = zsh_quote(option.summary())
        names = option.names
        exclusive = "(%s)" % " ".join(names) if len(names) > 1 else ""
        value = ""
        if option.value:
            value = ":%s:%s" % (zsh_quote(option.value), zsh_action(option.kind(), option.choices))
        suffix = "=" if option.value and names[0].startswith("--") else ""
        if len(names) > 1:
            specs.append("'%s'{%s}'%s[%s]%s'" % (exclusive, ",".join(n + suffix for n in names), "", description, value))
        else:
            specs.append("'%s%s[%s]%s'" % (names[0], suffix, description, value))
    return specs


def zsh_completion(globals_, commands):
    top = []
    for command in commands:
        if command.words[0] not in [t[0] for t in top]:
            top.append((command.words[0], command.summary if len(command.words) == 1 else "编写工程文件"))
    out = ["#compdef qxhost",
           "# zsh completion for qxhost. Made from docs/qxhost.1.md by cmake/QxDocs.py; edit that file.",
           "",
           "_qxhost_wizards() {",
           "    local -a ids",
           "    ids=(${(f)\"$(_call_program wizards qxhost ${_qxhost_globals[@]} -q wizards 2>/dev/null | cut -f1)\"})",
           "    compadd -a ids",
           "}",
           "_qxhost_templates() {",
           "    local -a ids",
           "    ids=(${(f)\"$(_call_program templates qxhost ${_qxhost_globals[@]} -q render --list 2>/dev/null | cut -f1)\"})",
           "    compadd -a ids",
           "}",
           "_qxhost_names() {",
           "    compadd -S = -- \"$@\"",
           "}",
           "",
           "_qxhost() {",
           "    local curcontext=$curcontext state line ret=1 i",
           "    local -a _qxhost_globals",
           "    for ((i = 2; i < CURRENT; i++)); do",
           "        case $words[i] in",
           "        --home|--user) _qxhost_globals+=($words[i] $words[i+1]) ;;",
           "        --home=*|--user=*) _qxhost_globals+=($words[i]) ;;",
           "        esac",
           "    done",
           "    _arguments -C \\"]
    out += ["        %s \\" % spec for spec in zsh_specs(globals_)]
    out += ["        '1:命令:->command' \\",
            "        '*::参数:->argument' && ret=0",
            "    case $state in",
            "    command)",
            "        local -a commands=(%s)" % " ".join("'%s:%s'" % (n, zsh_quote(s)) for n, s in top),
            "        _describe -t commands 命令 commands && ret=0 ;;",
            "    argument)",
            "        local key=$words[1]"]
    subcommands = {}
    for command in commands:
        if len(command.words) > 1:
            subcommands.setdefault(command.words[0], []).append(command)
    for name, subs in subcommands.items():
        out += ["        if [[ $key == %s ]]; then" % name,
                "            if (( CURRENT == 2 )); then",
                "                local -a subcommands=(%s)" % " ".join(
                    "'%s:%s'" % (c.words[1], zsh_quote(c.summary)) for c in subs),
                "                _describe -t subcommands 子命令 subcommands",
                "                return",
                "            fi",
                "            key=\"$key $words[2]\"",
                "            shift words",
                "            (( CURRENT-- ))",
                "        fi"]
    out.append("        case $key in")
    for command in commands:
        specs = zsh_specs(command.options) + ["'(- *)--help[显示本命令的说明]'"]
        for n, token in enumerate(command.operands()):
            kind, choices = operand_kind(token)
            specs.append("'%d:%s:%s'" % (n + 1, zsh_quote(token), zsh_action(kind, choices)))
        if "..." in (command.synopsis[0] if command.synopsis else ""):
            specs.append("'*: :_files'" if command.words[0] != "project" else "'*: : '")
        out.append("        %s)" % ("'" + " ".join(command.words) + "'"))
        out.append("            _arguments \\")
        out += ["                %s \\" % spec for spec in specs]
        out[-1] = out[-1][:-2] + " && ret=0 ;;"
    out += ["        esac ;;",
            "    esac",
            "    return ret",
            "}",
            "",
            "_qxhost \"$@\""]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("--version", default="")
    parser.add_argument("--man")
    parser.add_argument("--man-gz", help="the page compressed as the package installs it")
    parser.add_argument("--bash")
    parser.add_argument("--zsh")
    parser.add_argument("--options", action="store_true")
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        title, sections = parse(f.read())
    globals_, commands = model(sections)
    if args.options:
        for option in globals_:
            for name in option.names:
                print("\t" + name)
        for command in commands:
            print(" ".join(command.words))
            for option in command.options:
                for name in option.names:
                    print(" ".join(command.words) + "\t" + name)
        return 0
    if args.man_gz:
        # Best compression and no time stamp: the same bytes from every build.
        with open(args.man_gz, "wb") as f:
            f.write(gzip.compress(manual(title, sections, args.version).encode("utf-8"), 9, mtime=0))
    for path, text in ((args.man, manual(title, sections, args.version) if args.man else None),
                       (args.bash, bash_completion(globals_, commands) if args.bash else None),
                       (args.zsh, zsh_completion(globals_, commands) if args.zsh else None)):
        if path:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
