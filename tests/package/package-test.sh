#!/usr/bin/env bash
# package-test.sh install|deb|lintian BUILD-DIR VERSION PRIVATE-LIBDIR
#   install: cmake --install BUILD-DIR --prefix <temporary prefix>
#   deb:     cpack -G DEB, then dpkg-deb -x into a temporary root
#   lintian: cpack -G DEB, then lintian: no error and no warning
# Then (install, deb), in an environment with nothing but PATH, HOME (a temporary
# folder) and the locale: qxhost --version, qxhost wizards, the sample creation of
# scripts/run and an import from the shipped examples, each from the installed tree and
# without options; the desktop entry validated, the manual page read by man, and the
# files where the XDG directories put them.
set -euo pipefail
kind=$1 build=$2 version=$3 libdir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-test ($kind): $*" >&2; exit 1; }

case "$kind" in
  install)
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(tail -3 "$work/install.log")"
    ;;
  deb|lintian)
    cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      fail "cpack failed: $(tail -5 "$work/cpack.log")"
    deb=$(ls "$work"/package/qxhost_*.deb)
    if [ "$kind" = lintian ]; then
      # Debian's own check, as strict as Debian's archive: any error or warning fails.
      command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup test installs it)"
      lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 ||
        fail "lintian reports: $(grep -E '^[EW]: ' "$work/lintian" || cat "$work/lintian")"
      grep -E '^[EW]: ' "$work/lintian" && fail "lintian reports the lines above"
      # No maintainer script: the private libraries need no ldconfig, and nothing else runs.
      for script in postinst postrm preinst prerm triggers; do
        dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx "./$script" && fail "the package has a $script"
      done
      awk 'length > 80 { bad = 1 } END { exit bad }' < <(dpkg-deb -f "$deb" Description) ||
        fail "a line of the description is longer than 80 columns"
      exit 0
    fi
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libqt6widgets6 libpugixml1v5 libsodium23 libstdc++6; do
      grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
    dpkg-deb -x "$deb" "$work/root"
    prefix="$work/root/usr"
    ;;
  *) fail "unknown kind" ;;
esac

qxhost="$prefix/bin/qxhost"
[ -x "$qxhost" ] || fail "no $qxhost"
for file in "$libdir/libcorvid.so" "$libdir/plugins/qxbillnewtbproject/plugin.xml" \
            share/qxhost/product/System.xmd share/applications/qxhost.desktop \
            share/icons/hicolor/scalable/apps/qxhost.svg share/doc/qxhost/README.md \
            share/doc/qxhost/copyright share/doc/qxhost/changelog.gz share/man/man1/qxhost.1.gz \
            share/bash-completion/completions/qxhost share/zsh/vendor-completions/_qxhost \
            share/doc/qxhost/docs/cli.md share/doc/qxhost/examples/requests; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
desktop-file-validate "$prefix/share/applications/qxhost.desktop" || fail "the desktop entry is not valid"
readelf -d "$qxhost" | grep -qF "Library runpath: [\$ORIGIN/../$libdir]" || fail "qxhost's RUNPATH is not \$ORIGIN/../$libdir"
ldd "$qxhost" | grep -q "libcorvid.so => $prefix/bin/../$libdir/libcorvid.so" || fail "qxhost does not find its own libraries"
# The README is the package users' (commands from PATH, the installed examples).
grep -qF "/usr/share/doc/qxhost/examples/" "$prefix/share/doc/qxhost/README.md" || fail "the installed README is not the package users'"
MANWIDTH=80 man -l "$prefix/share/man/man1/qxhost.1.gz" >"$work/man" 2>&1 || fail "man cannot read the manual page"
grep -q "qxhost new --wizard" "$work/man" || fail "the manual page does not show: $(head -5 "$work/man")"

home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
run() { (cd / && env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          XDG_RUNTIME_DIR="$work/runtime" "$qxhost" "$@"); }

[ "$(run --version)" = "qxhost $version" ] || fail "qxhost --version does not say $version"
# The help names the installed documents where they are.
run --help >"$work/help" || fail "qxhost --help failed"
grep -qF "$prefix/share/doc/qxhost/docs/host-folders.md" "$work/help" || fail "qxhost --help does not name the installed documents"
run plugins >"$work/plugins" 2>&1 || fail "qxhost plugins failed: $(cat "$work/plugins")"
grep -q "$prefix/$libdir/plugins/qxbillnewtbproject/plugin.xml" "$work/plugins" ||
  fail "the plug-in is not the installed one: $(head -3 "$work/plugins")"
run wizards >"$work/wizards" || fail "qxhost wizards failed"
grep -q $'^qd.newwizard.tb\t清单计价工程\t' "$work/wizards" || fail "no substation entry: $(cat "$work/wizards")"
grep -q "^$home/.local/share/qxhost/Template/用户模板/工程模板/某220kV变电站新建工程.xmd"$'\t用户工程模板' "$work/wizards" ||
  fail "the user template is not the user's own file: $(cat "$work/wizards")"

# The sample of scripts/run, into the user's documents folder.
sample="某220kV变电站新建工程（招标控制价）"
created=$(run new --wizard qd.newwizard.tb --name "$sample" --stage 招标控制价 \
  --set 项目划分=变电站工程 --set 组价方式=综合单价 --set 地区类型=Ⅰ类地区 --set 电压等级=220kV \
  --set 工程所在地=江苏 --set 工程性质=新建 --set 甲供材料计入综合单价=否) || fail "the sample creation failed"
[ "$created" = "$home/Documents/工程/$sample.xmd" ] || fail "the sample is not in the documents folder: $created"
# Into a file first: grep -q leaving a pipe early would end inspect by SIGPIPE (pipefail).
run inspect "$created" >"$work/inspect" || fail "qxhost inspect of the sample failed"
grep -q '^  工程类型 = 招标控制价$' "$work/inspect" || fail "the sample is no tender control price"

# An import from the shipped examples.
imported=$(run create "$prefix/share/doc/qxhost/examples/requests/某220kV变电站新建工程-工程量清单导招标.xml" \
  --target "$work/导招标.xmd") || fail "the import from the shipped examples failed"
[ "$imported" = "$work/导招标.xmd" ] || fail "the import printed $imported"

# The user's files where the XDG directories put them; the log is the user's only.
for file in .config/qxhost/userconfig.xml .local/state/qxhost/qxhost.log; do
  [ -f "$home/$file" ] || fail "missing $home/$file"
done
[ "$(stat -c %a "$home/.local/state/qxhost/qxhost.log")" = 600 ] || fail "the log is not 0600"
exit 0
