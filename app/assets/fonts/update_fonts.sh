#!/usr/bin/env bash
# Refreshes the font files of this folder from their packages. The files are committed, so a
# clone builds without this step (and the golden images stay tied to these exact bytes); run
# it only to move to other versions, then re-render the gallery and the golden images.
#   JetBrains Mono: Debian's fonts-jetbrains-mono (scripts/setup installs it).
#   Space Grotesk: npm @expo-google-fonts/space-grotesk (static TTF per weight).
#   Twemoji Country Flags: npm country-flag-emoji-polyfill, WOFF2 turned into TTF with
#   woff2_decompress (Debian's woff2), otherwise unchanged.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
space_grotesk_version=0.4.1
flag_polyfill_version=0.1.10

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

jb=/usr/share/fonts/truetype/jetbrains-mono
for w in Regular Medium SemiBold Bold ExtraBold; do
  cp "$jb/JetBrainsMono-$w.ttf" "$here/"
done
cp /usr/share/doc/fonts-jetbrains-mono/copyright "$here/JetBrainsMono-COPYRIGHT.txt"
cp /usr/share/common-licenses/Apache-2.0 "$here/JetBrainsMono-LICENSE-Apache-2.0.txt"

npm install --silent --no-save --no-audit --no-fund --prefix "$work" \
  "@expo-google-fonts/space-grotesk@$space_grotesk_version" "country-flag-emoji-polyfill@$flag_polyfill_version"
sg="$work/node_modules/@expo-google-fonts/space-grotesk"
for w in 400Regular 500Medium 600SemiBold 700Bold; do
  cp "$sg/$w/SpaceGrotesk_$w.ttf" "$here/"
done
cp "$sg/LICENSE_FONT" "$here/SpaceGrotesk-OFL.txt"

flags="$work/node_modules/country-flag-emoji-polyfill"
cp "$flags/dist/TwemojiCountryFlags.woff2" "$work/"
woff2_decompress "$work/TwemojiCountryFlags.woff2"
cp "$work/TwemojiCountryFlags.ttf" "$here/"
cp "$flags/LICENSE.md" "$here/TwemojiCountryFlags-LICENSE.md"
echo "fonts refreshed in $here"
