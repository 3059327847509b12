#!/usr/bin/env bash
# The package's AppStream metainfo, which software centres list programs by: one file in
# /usr/share/metainfo named after its id, that appstreamcli validates without a warning (offline,
# so that it fetches none of its URLs); its launchable is the package's desktop entry; its licence
# is LICENSE's; its release is the package's version; its screenshot is the README's picture.
# Usage: check_appstream.sh SCRATCH HAS-EFFECT SOURCE-DIR
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
package_check_begin "$1"
has_effect=$2
source=$3

mapfile -t files < <(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
if [ "$has_effect" != 1 ]; then
  [ ${#files[@]} -eq 0 ] || { echo "FAIL: metainfo for a package without the program"; exit 1; }
  echo "SKIP: this build has no kestrune program, so no metainfo"
  exit 77
fi
[ ${#files[@]} -eq 1 ] || { echo "FAIL: ${#files[@]} metainfo files in /usr/share/metainfo"; exit 1; }
metainfo=${files[0]}

# Exit code 0 means no error and no warning; pedantic hints are shown.
report=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1) ||
  fail "appstreamcli validate:
$report"
echo "$report" | tail -n 1

value() { xmllint --xpath "string($1)" "$metainfo"; }
id=$(value /component/id)
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named after its id $id"
launchable=$(value '/component/launchable[@type="desktop-id"]')
[ -f "$root/usr/share/applications/$launchable" ] ||
  fail "the launchable $launchable is no desktop entry of the package"
[ "$(head -n 1 "$source/LICENSE")" = "MIT License" ] || fail "LICENSE is not the MIT licence"
[ "$(value /component/project_license)" = MIT ] || fail "project_license is not MIT"
version=$(dpkg-deb -f "$deb" Version)
[ "$(value '/component/releases/release[1]/@version')" = "$version" ] ||
  fail "the newest release is $(value '/component/releases/release[1]/@version'), the package $version"
image=$(value '/component/screenshots/screenshot[@type="default"]/image')
[[ "$image" == https://*/docs/kestrune.png ]] || fail "the screenshot is $image, not the README's docs/kestrune.png"
[ -f "$source/docs/kestrune.png" ] || fail "docs/kestrune.png is missing"
[ -n "$(value /component/description)" ] || fail "the metainfo has no description"

package_check_end "metainfo $id good"
