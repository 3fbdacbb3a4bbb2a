#!/usr/bin/env bash
# Fetches the icon package and renders the pictures the client needs:
#   fetch-icons.sh <cache-dir> <output-dir>
# The package is pinned; its licence travels with the rendered pictures.
set -euo pipefail
cache=$1
out=$2
package=@mdi/svg
version=7.4.47
tarball=$cache/mdi-svg-$version.tgz

mkdir -p "$cache" "$out/resources/icons/app" "$out/licenses"
if [[ ! -s $tarball ]]; then
    (cd "$cache" && npm pack "$package@$version" --silent >/dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work" package/svg/shield-lock.svg package/LICENSE

# The application icon: the package's shield in the brand colour.
sed 's|<path |<path fill="#2f9df7" |' "$work/package/svg/shield-lock.svg" >"$work/app.svg"
rsvg-convert -w 256 -h 256 "$work/app.svg" -o "$out/resources/icons/app/app.png"
cp "$work/package/LICENSE" "$out/licenses/mdi-svg-LICENSE"
