#!/usr/bin/env bash
# package-test.sh install|deb BUILD-DIR VERSION
#   install: cmake --install BUILD-DIR --prefix <temporary prefix>
#   deb:     cpack -G DEB, then dpkg-deb -x into a temporary root
# Then, in an environment with nothing but PATH, HOME (a temporary folder) and the
# locale: qxhost --version, qxhost wizards, the sample creation of scripts/run and an
# import from the shipped examples, each from the installed tree and without options;
# the desktop entry validated, and the files where the XDG directories put them.
set -euo pipefail
kind=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-test ($kind): $*" >&2; exit 1; }

case "$kind" in
  install)
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(tail -3 "$work/install.log")"
    ;;
  deb)
    cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      fail "cpack failed: $(tail -5 "$work/cpack.log")"
    deb=$(ls "$work"/package/qxhost_*.deb)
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
for file in lib/qxhost/libcorvid.so lib/qxhost/plugins/qxbillnewtbproject/plugin.xml \
            share/qxhost/product/System.xmd share/applications/qxhost.desktop \
            share/icons/hicolor/scalable/apps/qxhost.svg share/doc/qxhost/README.md \
            share/doc/qxhost/docs/cli.md share/doc/qxhost/examples/requests; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
desktop-file-validate "$prefix/share/applications/qxhost.desktop" || fail "the desktop entry is not valid"
readelf -d "$qxhost" | grep -q 'RUNPATH.*\[\$ORIGIN/../lib/qxhost\]' || fail "qxhost's RUNPATH is not \$ORIGIN/../lib/qxhost"
ldd "$qxhost" | grep -q "libcorvid.so => $prefix/bin/../lib/qxhost/libcorvid.so" || fail "qxhost does not find its own libraries"

home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
run() { (cd / && env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          XDG_RUNTIME_DIR="$work/runtime" "$qxhost" "$@"); }

[ "$(run --version)" = "qxhost $version" ] || fail "qxhost --version does not say $version"
run plugins >"$work/plugins" 2>&1 || fail "qxhost plugins failed: $(cat "$work/plugins")"
grep -q "$prefix/lib/qxhost/plugins/qxbillnewtbproject/plugin.xml" "$work/plugins" ||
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
