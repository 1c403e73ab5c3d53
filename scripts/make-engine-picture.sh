#!/usr/bin/env bash
# Draws the embedded engine picture, resources/zorlup-engine.jpg: "a glowing
# mechanical core" -- a gear/turbine machine with a cyan-white core on a
# near-black background, in the Zorlup accent colours.
#
# Everything is drawn from geometry computed below (no source pictures, no
# fonts, no random numbers), so every run gives the same file.
#
# The plug-in shows the picture clipped to a circle whose diameter is about
# 71% of the picture's side, so the whole machine stays inside a radius of
# 0.35 * 1080 = 378 px (outermost solid part: 338 px; glows and bloom fade
# out before 378 px).
#
# Output: baseline (non-progressive) JPEG, 4:2:0 chroma subsampling, 8 bits,
# 3 components (YCbCr), 1080 x 1080, quality 88, metadata stripped.
#
# Needs Debian's ImageMagick (apt-get install -y imagemagick).
# Usage: scripts/make-engine-picture.sh   (from any directory)
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$repo_root/resources/zorlup-engine.jpg"

# ImageMagick 7 calls it "magick", Debian's ImageMagick 6 "convert".
if command -v magick >/dev/null 2>&1; then
  im=(magick)
elif command -v convert >/dev/null 2>&1; then
  im=(convert)
else
  echo "ImageMagick not found: apt-get install -y imagemagick" >&2
  exit 1
fi

# Intermediate layers live in a private temporary directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---------------------------------------------------------------------------
# Palette and geometry
# ---------------------------------------------------------------------------
size=1080
c=540                          # centre of the picture
bg='#0A0A0F'                   # near-black, rgb(10,10,15)
pink='#FF007F'                 # rgb(255,0,127)
cyan='#00E5FF'                 # rgb(0,229,255)
violet='#7F00FF'               # rgb(127,0,255)
metal_dark='#07060C'           # gunmetal shadow
metal_light='#55536F'          # gunmetal highlight

# All radii are in pixels from the centre. Outermost solid part: 338 px.
outer_tip=338; outer_root=304; outer_hole=262   # big outer gear ring
bolt_r=283                                      # bolt circle on that ring
ring_a=246; ring_b=232                          # concentric light rings
hub_ring=206                                    # ring carrying the spokes
blade_in=104; blade_out=200                     # turbine blades
inner_tip=112; inner_root=96; inner_hole=72     # small gear round the core
safe_r=378                                      # nothing bright beyond this

# Runs awk with the shared maths: centre, polar->x,y, and the gear outline.
geo() {
  awk -v c="$c" '
    function rad(d) { return d * 3.14159265358979 / 180 }
    function pt(r, d) { return sprintf("%.2f,%.2f", c + r * sin(rad(d)), c - r * cos(rad(d))) }
    # Gear outline: n trapezoid teeth between radii root and tip, turned by
    # phase degrees. Each tooth: root flat, flank up, tip flat, flank down.
    function gear(n, root, tip, phase,   i, s, a, p) {
      s = 360 / n; p = ""
      for (i = 0; i < n; i++) {
        a = phase + i * s
        p = p " " pt(root, a) " " pt(tip, a + 0.16 * s) " " pt(tip, a + 0.44 * s) " " pt(root, a + 0.60 * s)
      }
      return p
    }
    function circle(r) { return sprintf("circle %d,%d %d,%d", c, c, c + r, c) }
  '"${GEO_BODY:?}"
}

# Draws a list of -draw primitives (one per line on stdin) on a black canvas
# with the given stroke/fill settings; used for every light and mask layer.
draw_layer() { # out_file  im_settings...
  local file=$1; shift
  # Passed inline: Debian's ImageMagick policy refuses "-draw @file".
  "${im[@]}" -size "${size}x${size}" xc:black "$@" -draw "$(cat)" "$file"
}

# ---------------------------------------------------------------------------
# 1. Background: near-black with a faint violet haze behind the machine, so
#    the glows have something to sit in instead of a flat void.
# ---------------------------------------------------------------------------
"${im[@]}" -size "${size}x${size}" xc:"$bg" \
  \( -size "${size}x${size}" xc:black -fill '#2A0E4A' \
     -draw "circle $c,$c $((c + 300)),$c" -blur 0x90 \) \
  -compose Screen -composite "$work/bg.png"

# ---------------------------------------------------------------------------
# 2. Radial light streaks: thin rays from the core at uneven (but fixed)
#    angles and lengths, softened and faded out well before the clip circle.
# ---------------------------------------------------------------------------
GEO_BODY='BEGIN {
  for (i = 0; i < 90; i++) {
    a = i * 4 + 1.6 * sin(i * 2.3)                 # uneven spacing
    len = 230 + 120 * (0.5 + 0.5 * sin(i * 1.7))   # uneven length
    g = int(40 + 110 * (0.5 + 0.5 * sin(i * 0.9 + 1)))
    col = (i % 3 == 0) ? sprintf("rgb(0,%d,%d)", g * 0.9, g) \
        : (i % 3 == 1) ? sprintf("rgb(%d,0,%d)", g / 2, g) \
        :                sprintf("rgb(%d,0,%d)", g, g / 2)
    printf "stroke %s line %s %s\n", col, pt(70, a), pt(len, a)
  }
}' geo | draw_layer "$work/rays.png" -strokewidth 2
# Fade: bright near the core, gone by ~330 px.
"${im[@]}" -size "${size}x${size}" xc:black -fill white \
  -draw "circle $c,$c $((c + 200)),$c" -blur 0x70 "$work/fade.png"
"${im[@]}" "$work/rays.png" -blur 0x2.5 "$work/fade.png" \
  -compose Multiply -composite "$work/rays.png"

# ---------------------------------------------------------------------------
# 3. Metal texture: an angular sheen (bright/dark bands going round the
#    centre) made by bending sine stripes into polar form, tinted gunmetal,
#    plus cyan light from the core that falls off with distance. Every solid
#    part is cut out of this one texture so the lighting is shared.
# ---------------------------------------------------------------------------
"${im[@]}" -size "${size}x${size}" gradient:white-black -rotate 90 \
  -function Sinusoid 4,30,0.5,0.5 \
  -distort Polar $((size / 2)) \
  +level-colors "$metal_dark,$metal_light" \
  \( -size "${size}x${size}" xc:black -fill "$cyan" \
     -draw "circle $c,$c $((c + 110)),$c" -blur 0x90 -evaluate Multiply 0.55 \) \
  -compose Screen -composite "$work/metal.png"

# Cuts the metal texture with a white-on-black mask into a transparent layer,
# bevelled: the blurred mask is lit from the top left (-shade; at 30 degrees
# elevation flat areas come out mid-grey, which Overlay leaves unchanged) and
# laid over the texture, so edges facing the light brighten, the others darken.
cut_metal() { # mask_file out_file
  "${im[@]}" "$work/metal.png" \
    \( "$1" -blur 0x3 -shade 135x30 \) \
    -compose Overlay -composite \
    "$1" -alpha off -compose CopyOpacity -composite "$2"
}

# ---------------------------------------------------------------------------
# 4. Outer gear ring: 30 teeth, a bolt circle, and a pink rim light.
# ---------------------------------------------------------------------------
GEO_BODY="BEGIN {
  printf \"fill white polygon %s\n\", gear(30, $outer_root, $outer_tip, 0)
  printf \"fill black %s\n\", circle($outer_hole)
  for (i = 0; i < 15; i++) printf \"fill black circle %s %s\n\", pt($bolt_r, i * 24 + 6), pt($bolt_r + 6, i * 24 + 6)
}" geo | draw_layer "$work/outer-mask.png"
cut_metal "$work/outer-mask.png" "$work/outer.png"

GEO_BODY="BEGIN {
  printf \"polygon %s\n\", gear(30, $outer_root, $outer_tip, 0)
  printf \"%s\n\", circle($outer_hole)
}" geo | draw_layer "$work/outer-edge.png" -fill none -stroke "$pink" -strokewidth 2
GEO_BODY="BEGIN {
  for (i = 0; i < 15; i++) printf \"circle %s %s\n\", pt($bolt_r, i * 24 + 6), pt($bolt_r + 6, i * 24 + 6)
}" geo | draw_layer "$work/bolts.png" -fill none -stroke "$cyan" -strokewidth 1.5

# ---------------------------------------------------------------------------
# 5. Spokes: six tapered arms joining the outer ring to the hub ring.
# ---------------------------------------------------------------------------
GEO_BODY="BEGIN {
  for (i = 0; i < 6; i++) {
    a = i * 60 + 30
    printf \"fill white polygon %s %s %s %s\n\", pt($hub_ring - 4, a - 7), pt($outer_hole + 6, a - 4), pt($outer_hole + 6, a + 4), pt($hub_ring - 4, a + 7)
  }
  printf \"fill none stroke white stroke-width 12 %s\n\", circle($hub_ring)
}" geo | draw_layer "$work/spokes-mask.png"
cut_metal "$work/spokes-mask.png" "$work/spokes.png"

# ---------------------------------------------------------------------------
# 6. Concentric light rings: a cyan ring, a ring of tick marks and a thin
#    pink ring round the hub -- the "instrument" look between spokes and blades.
# ---------------------------------------------------------------------------
GEO_BODY="BEGIN {
  printf \"stroke '$cyan' stroke-width 2.5 %s\n\", circle($ring_a)
  for (i = 0; i < 120; i++) {
    l = (i % 5 == 0) ? 10 : 4
    printf \"stroke '$cyan' stroke-width 1.5 line %s %s\n\", pt($ring_b - l, i * 3), pt($ring_b + 2, i * 3)
  }
  printf \"stroke '$pink' stroke-width 1.5 %s\n\", circle($hub_ring + 8)
}" geo | draw_layer "$work/rings.png" -fill none

# ---------------------------------------------------------------------------
# 7. Turbine blades: twelve swept blades from the inner gear to the hub ring,
#    wide at the root and thin at the tip, with a violet edge light.
# ---------------------------------------------------------------------------
GEO_BODY="BEGIN {
  n = 12; steps = 16
  for (k = 0; k < n; k++) {
    base = k * 360 / n; front = \"\"; back = \"\"
    for (j = 0; j <= steps; j++) {
      t = j / steps
      r = $blade_in + ($blade_out - $blade_in) * t
      a = base + 34 * t ^ 1.4          # sweep: curves more towards the tip
      w = 7.5 * (1 - 0.7 * t)          # half-width in degrees, tapering
      front = front \" \" pt(r, a + w)
      back = pt(r, a - w) \" \" back
    }
    printf \"polygon %s %s\n\", front, back
  }
}" geo > "$work/blades.txt"
draw_layer "$work/blades-mask.png" -fill white < "$work/blades.txt"
cut_metal "$work/blades-mask.png" "$work/blades.png"
draw_layer "$work/blades-edge.png" -fill none -stroke "$violet" -strokewidth 2 < "$work/blades.txt"

# ---------------------------------------------------------------------------
# 8. Inner gear: 16 teeth hugging the core, rimmed in cyan; its hole shows
#    the core.
# ---------------------------------------------------------------------------
GEO_BODY="BEGIN {
  printf \"fill white polygon %s\n\", gear(16, $inner_root, $inner_tip, 5)
  printf \"fill black %s\n\", circle($inner_hole)
}" geo | draw_layer "$work/inner-mask.png"
cut_metal "$work/inner-mask.png" "$work/inner.png"
GEO_BODY="BEGIN {
  printf \"polygon %s\n\", gear(16, $inner_root, $inner_tip, 5)
  printf \"%s\n\", circle($inner_hole)
}" geo | draw_layer "$work/inner-edge.png" -fill none -stroke "$cyan" -strokewidth 2

# ---------------------------------------------------------------------------
# 9. The core: a white-hot centre inside a cyan disc, plus a wide cyan halo
#    and a faint pink outer halo, all soft (blurred) so they read as light.
# ---------------------------------------------------------------------------
"${im[@]}" -size "${size}x${size}" xc:black \
  \( -size "${size}x${size}" xc:black -fill "$pink" -draw "circle $c,$c $((c + 170)),$c" -blur 0x60 -evaluate Multiply 0.35 \) -compose Screen -composite \
  \( -size "${size}x${size}" xc:black -fill "$cyan" -draw "circle $c,$c $((c + 120)),$c" -blur 0x45 -evaluate Multiply 0.8 \) -compose Screen -composite \
  \( -size "${size}x${size}" xc:black -fill "$cyan" -draw "circle $c,$c $((c + 66)),$c" -blur 0x14 \) -compose Screen -composite \
  \( -size "${size}x${size}" xc:black -fill white -draw "circle $c,$c $((c + 40)),$c" -blur 0x12 \) -compose Screen -composite \
  \( -size "${size}x${size}" xc:black -fill white -draw "circle $c,$c $((c + 22)),$c" -blur 0x4 \) -compose Screen -composite \
  "$work/core.png"

# Turns a crisp edge layer into "crisp line + soft glow of the same colour".
glow() { # in_file out_file blur_sigma
  "${im[@]}" "$1" \( +clone -blur "0x$3" -evaluate Multiply 1.6 \) \
    -compose Screen -composite "$2"
}
glow "$work/outer-edge.png"  "$work/outer-glow.png"  7
glow "$work/bolts.png"       "$work/bolts-glow.png"  3
glow "$work/rings.png"       "$work/rings-glow.png"  5
glow "$work/blades-edge.png" "$work/blades-glow.png" 5
glow "$work/inner-edge.png"  "$work/inner-glow.png"  5

# ---------------------------------------------------------------------------
# 10. Assemble the machine on the background, back to front: light layers
#     are added with Screen (light adds up), metal parts are laid Over them
#     so the haze behind does not wash them out.
# ---------------------------------------------------------------------------
"${im[@]}" "$work/bg.png" \
  "$work/rays.png"        -compose Screen -composite \
  "$work/outer.png"       -compose Over   -composite \
  "$work/outer-glow.png"  -compose Screen -composite \
  "$work/bolts-glow.png"  -compose Screen -composite \
  "$work/spokes.png"      -compose Over   -composite \
  "$work/rings-glow.png"  -compose Screen -composite \
  "$work/blades.png"      -compose Over   -composite \
  "$work/blades-glow.png" -compose Screen -composite \
  "$work/inner.png"       -compose Over   -composite \
  "$work/inner-glow.png"  -compose Screen -composite \
  "$work/core.png"        -compose Screen -composite \
  -alpha off "$work/scene.png"

# ---------------------------------------------------------------------------
# 11. Bloom: the brightest parts bleed a little light around them. The bloom
#     is faded out before the clip circle (378 px) by a soft safety mask.
# ---------------------------------------------------------------------------
"${im[@]}" -size "${size}x${size}" xc:black -fill white \
  -draw "circle $c,$c $((c + safe_r - 24)),$c" -blur 0x6 "$work/safe.png"
"${im[@]}" "$work/scene.png" \
  -level 55%,100% -blur 0x18 -evaluate Multiply 0.7 \
  "$work/safe.png" -compose Multiply -composite "$work/bloom.png"

# ---------------------------------------------------------------------------
# 12. Add the bloom and write the JPEG: baseline (-interlace none), 4:2:0
#     chroma subsampling (2x2,1x1,1x1), 8-bit sRGB, no metadata.
# ---------------------------------------------------------------------------
mkdir -p "$(dirname "$out")"
"${im[@]}" "$work/scene.png" "$work/bloom.png" -compose Screen -composite \
  -colorspace sRGB -type TrueColor -depth 8 -strip \
  -interlace none -sampling-factor 2x2,1x1,1x1 -quality 88 \
  "jpeg:$out"

echo "wrote $out ($(wc -c < "$out") bytes)"
