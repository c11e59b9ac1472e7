#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the banner (378 x 79 JPEG),
# the emblem (55 x 63) and the window icon at the usual theme sizes. The
# banner and the emblem are also drawn at twice their size (name@2x), for
# screens with two device pixels to the logical pixel.
# The results are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert
serif=/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf
sans=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf

# Banner: a dark gradient with the product name and what it does.
# Usage: banner SCALE OUTPUT
banner() {
    local s=$1
    $IM -size $((378 * s))x$((79 * s)) gradient:'#101018'-'#3a3a48' \
        -fill '#d8b040' -draw "roundrectangle $((8 * s)),$((10 * s)) $((62 * s)),$((68 * s)) $((8 * s)),$((8 * s))" \
        -font "$serif" -pointsize $((30 * s)) -fill '#101018' -annotate +$((12 * s))+$((50 * s)) '#1' \
        -font "$serif" -pointsize $((34 * s)) -fill '#e0e0e0' -annotate +$((74 * s))+$((40 * s)) 'QUOBI' \
        -font "$sans" -pointsize $((17 * s)) -fill '#d8b040' -annotate +$((76 * s))+$((66 * s)) 'Meta Tag Generator' \
        -stroke '#d8b040' -strokewidth $((2 * s)) -draw "line $((200 * s)),$((28 * s)) $((366 * s)),$((28 * s))" \
        -quality 92 "$2"
}

# Emblem: a gold tag with "#1", on black.
# Usage: emblem SCALE OUTPUT
emblem() {
    local s=$1
    $IM -size $((55 * s))x$((63 * s)) xc:black \
        -fill '#d8b040' \
        -draw "polygon $((27 * s)),$((2 * s)) $((52 * s)),$((18 * s)) $((52 * s)),$((60 * s)) $((3 * s)),$((60 * s)) $((3 * s)),$((18 * s))" \
        -fill black -draw "circle $((27 * s)),$((17 * s)) $((27 * s)),$((12 * s))" \
        -font "$serif" -pointsize $((22 * s)) -fill black -annotate +$((10 * s))+$((49 * s)) '#1' \
        "$2"
}

banner 1 banner.jpg
banner 2 banner@2x.jpg
emblem 1 emblem.png
emblem 2 emblem@2x.png

# Window icon: the emblem's tag on a transparent square, drawn large and
# scaled down for each size.
$IM -size 256x256 xc:none \
    -fill '#d8b040' -stroke '#101018' -strokewidth 8 \
    -draw "polygon 128,10 236,80 236,246 20,246 20,80" \
    -fill '#101018' -stroke none -draw "circle 128,72 128,52" \
    -font "$serif" -pointsize 100 -fill '#101018' -annotate +52+205 '#1' \
    icon-256.png
for size in 16 24 32 48 64 128; do
    $IM icon-256.png -resize ${size}x${size} icon-${size}.png
done
