#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the banner (378 x 79 JPEG),
# the emblem (55 x 63) and the window icon at the usual theme sizes.
# The results are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert
serif=/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf
sans=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf

# Banner: a dark gradient with the product name and what it does.
$IM -size 378x79 gradient:'#101018'-'#3a3a48' \
    -fill '#d8b040' -draw "roundrectangle 8,10 62,68 8,8" \
    -font "$serif" -pointsize 30 -fill '#101018' -annotate +12+50 '#1' \
    -font "$serif" -pointsize 34 -fill '#e0e0e0' -annotate +74+40 'QUOBI' \
    -font "$sans" -pointsize 17 -fill '#d8b040' -annotate +76+66 'Meta Tag Generator' \
    -stroke '#d8b040' -strokewidth 2 -draw "line 200,28 366,28" \
    -quality 92 banner.jpg

# Emblem: a gold tag with "#1", on black.
$IM -size 55x63 xc:black \
    -fill '#d8b040' -draw "polygon 27,2 52,18 52,60 3,60 3,18" \
    -fill black -draw "circle 27,17 27,12" \
    -font "$serif" -pointsize 22 -fill black -annotate +10+49 '#1' \
    emblem.png

# Window icon: the emblem's tag on a transparent square, drawn large and
# scaled down for each size. The program decodes every size at start-up, so
# there are only the sizes title bars and task bars show.
master=$(mktemp --suffix=.png)
trap 'rm -f "$master"' EXIT
$IM -size 256x256 xc:none \
    -fill '#d8b040' -stroke '#101018' -strokewidth 8 \
    -draw "polygon 128,10 236,80 236,246 20,246 20,80" \
    -fill '#101018' -stroke none -draw "circle 128,72 128,52" \
    -font "$serif" -pointsize 100 -fill '#101018' -annotate +52+205 '#1' \
    "$master"
for size in 16 24 32 48 64; do
    $IM "$master" -resize ${size}x${size} icon-${size}.png
done
