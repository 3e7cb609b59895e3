#!/bin/sh
# Checks what `cmake --install` lays out, what the Debian package from cpack holds,
# and that lintian finds nothing to say of that package.
# Usage: package-test.sh install|deb|lintian BUILD_DIR SOURCE_DIR [WHY LINTIAN IS SKIPPED]
#   (status 77: tools missing, or a reason given why lintian does not apply: skipped)
set -eu
mode=$1 build=$2 source=$3
shift 3
lintian_skip="$*"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The files, one per line and sorted, that both the install tree and the package must hold
# besides the man page, with the prefix given as $1.
expected_files() {
  echo "$1/bin/tolvane"
  echo "$1/share/tolvane/tolvane.schema.json"
  for example in "$source"/examples/*.yml; do
    echo "$1/share/doc/tolvane/examples/$(basename "$example")"
  done
}

check_install() {
  prefix=$tmp/prefix
  cmake --install "$build" --prefix "$prefix" > "$tmp/log" 2>&1 || { cat "$tmp/log"; fail "cmake --install"; return; }
  {
    expected_files "$prefix"
    echo "$prefix/share/man/man1/tolvane.1"
    echo "$prefix/share/doc/tolvane/LICENSE"
    echo "$prefix/share/doc/tolvane/CHANGELOG"
  } | sort > "$tmp/want"
  find "$prefix" -type f | sort > "$tmp/got"
  diff -u "$tmp/want" "$tmp/got" || fail "installed files differ from the expected layout"
  [ -x "$prefix/bin/tolvane" ] || fail "installed binary is not executable"
  cmp -s "$prefix/share/man/man1/tolvane.1" "$source/docs/tolvane.1" || fail "installed man page is not docs/tolvane.1"
  cmp -s "$prefix/share/tolvane/tolvane.schema.json" "$source/schema/tolvane.schema.json" || fail "installed schema is not schema/tolvane.schema.json"

  # The installed program must draw every installed example.
  for example in "$prefix"/share/doc/tolvane/examples/*.yml; do
    "$prefix/bin/tolvane" -c "$example" > "$tmp/out.svg" 2> "$tmp/err" || fail "installed tolvane on $(basename "$example"): status $?"
    grep -q '^</svg>$' "$tmp/out.svg" || fail "installed tolvane on $(basename "$example"): no complete document"
    [ ! -s "$tmp/err" ] || fail "installed tolvane on $(basename "$example"): $(cat "$tmp/err")"
  done

  if command -v man > /dev/null; then
    # Any output on standard error is a warning from man, groff or the macros.
    MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tolvane.1" > "$tmp/man.txt" 2> "$tmp/man.err" || fail "man status $?"
    [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; fail "man page renders with warnings"; }
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONFIGURATION "EXIT STATUS" DIAGNOSTICS TROUBLESHOOTING EXAMPLES; do
      grep -q "^$section\$" "$tmp/man.txt" || fail "man page has no $section section"
    done
  else
    echo "man not installed (Debian package man-db): man page not rendered"
  fi
}

# Builds the package into $tmp/out and sets deb to its path; returns non-zero on a failure.
build_deb() {
  # cpack calls file(1) on what it packs.
  for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed (Debian packages cmake, dpkg-dev, file)"; exit 77; }
  done
  (cd "$build" && cpack -G DEB -B "$tmp/out") > "$tmp/log" 2>&1 || { cat "$tmp/log"; fail "cpack -G DEB"; return 1; }
  set -- "$tmp"/out/*.deb
  if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    cat "$tmp/log"; fail "expected one .deb, found: $*"; return 1
  fi
  deb=$1
}

check_deb() {
  build_deb || return
  {
    expected_files ./usr
    echo ./usr/share/man/man1/tolvane.1.gz
    for doc in copyright changelog.gz changelog.Debian.gz; do echo "./usr/share/doc/tolvane/$doc"; done
    echo ./usr/share/lintian/overrides/tolvane
  } | sort > "$tmp/want"
  dpkg-deb -c "$deb" > "$tmp/listing"
  awk '$1 !~ /^d/ { print $6 }' "$tmp/listing" | sort > "$tmp/got"
  diff -u "$tmp/want" "$tmp/got" || fail "package files differ from the expected layout"
  grep -q '^-rwxr-xr-x root/root .* \./usr/bin/tolvane$' "$tmp/listing" || fail "binary is not mode 0755 root/root"

  # The page must be the source gzipped with no name or time stamp, as Debian policy asks.
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/tolvane.1.gz > "$tmp/page.gz"
  gzip -dc "$tmp/page.gz" | cmp -s - "$source/docs/tolvane.1" || fail "packaged man page is not docs/tolvane.1 gzipped"
  [ "$(od -A n -t x1 -j 3 -N 5 "$tmp/page.gz" | tr -d ' ')" = 0000000000 ] || fail "gzipped man page keeps a name or time stamp"

  [ "$(dpkg-deb -f "$deb" Package)" = tolvane ] || fail "Package is not tolvane"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6; do
    echo "$depends" | grep -q "\(^\|, \)$library\( \|,\|$\)" || fail "Depends lacks $library: $depends"
  done
  # The YAML reader is our own: libyaml serves the tests only.
  case "$depends" in *libyaml*) fail "Depends names libyaml: $depends" ;; esac
  echo "package $(basename "$deb"): Depends: $depends"

  # The changelog's newest entry must be the version the package carries.
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tolvane/changelog.Debian.gz | gzip -dc > "$tmp/changelog"
  logged=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)
  [ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] || fail "changelog.Debian's newest entry is $logged, the package $(dpkg-deb -f "$deb" Version)"
}

# lintian's every hint, pedantic and informational ones included, is a failure.
check_lintian() {
  command -v lintian > /dev/null || { echo "skipped: lintian not installed (Debian package lintian)"; exit 77; }
  [ -z "$lintian_skip" ] || { echo "skipped: $lintian_skip"; exit 77; }
  build_deb || return
  # As root lintian warns about it on standard error; only what it prints on standard output are hints.
  lintian -I --pedantic "$deb" > "$tmp/hints" 2> "$tmp/lintian.err" || fail "lintian status $?: $(cat "$tmp/lintian.err")"
  [ ! -s "$tmp/hints" ] || { cat "$tmp/hints"; fail "lintian has hints on $(basename "$deb")"; }
}

case $mode in
  install) check_install ;;
  deb) check_deb ;;
  lintian) check_lintian ;;
  *) echo "usage: $0 install|deb|lintian BUILD_DIR SOURCE_DIR [WHY LINTIAN IS SKIPPED]"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "$mode: ok"
