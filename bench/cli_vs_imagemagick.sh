#!/usr/bin/env bash
# Times turning a 6000 x 4000 JPEG into a reflected PNG with vellumor-reflect and the same job with
# ImageMagick's convert (flip, gradient alpha, append), and prints the ratio of the median times.
#
#   bench/cli_vs_imagemagick.sh [path/to/vellumor-reflect] [runs]
#
# Environment: CONVERT (default /usr/bin/convert when present, else convert on the PATH),
# WORKDIR (default: a new temporary folder, removed at the end).
# The job is the window's default reflection: bottom side, no gap, size 100 %, transparency from
# 0 % next to the picture to 100 % at the far end, alpha kept. Both tools write PNG with their
# default compression.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
reflect=${1:-$here/../build/vellumor-reflect}
runs=${2:-5}
if [[ -z ${CONVERT:-} ]]; then
    if [[ -x /usr/bin/convert ]]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi
[[ -x $reflect ]] || { echo "no vellumor-reflect at $reflect (pass its path as the first argument)" >&2; exit 2; }
command -v "$CONVERT" >/dev/null || { echo "ImageMagick's convert not found" >&2; exit 2; }

own_workdir=0
if [[ -z ${WORKDIR:-} ]]; then
    WORKDIR=$(mktemp -d)
    own_workdir=1
fi
cleanup() { if ((own_workdir)); then rm -rf "$WORKDIR"; fi; }
trap cleanup EXIT

input=$WORKDIR/photo.jpg
if [[ ! -f $input ]]; then
    # Something photo-like that JPEG does not flatten to nothing: a colour gradient with noise.
    "$CONVERT" -size 6000x4000 gradient:'#203050-#e0a060' -attenuate 0.4 +noise Gaussian -quality 90 "$input"
fi
width=6000 height=4000

vellumor_job() { "$reflect" "$input" "$WORKDIR/vellumor.png"; }
imagemagick_job() {
    "$CONVERT" "$input" -alpha set \
        \( +clone -flip \( -size "${width}x${height}" gradient:white-black \) -alpha off \
           -compose CopyOpacity -composite \) \
        -compose Over -append "$WORKDIR/imagemagick.png"
}

# Wall-clock seconds of one run of a job.
time_once() {
    local start end
    start=$(date +%s.%N)
    "$1"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
    local job=$1 times=()
    "$job"  # warm-up: file cache, first-touch page faults
    for ((i = 0; i < runs; i++)); do times+=("$(time_once "$job")"); done
    printf '%s\n' "${times[@]}" | median
}

echo "input: $input (${width} x ${height}), $runs runs each after one warm-up"
v=$(measure vellumor_job)
m=$(measure imagemagick_job)
printf 'vellumor-reflect  median %.3f s   (%s)\n' "$v" "$(identify -format '%wx%h %[channels]' "$WORKDIR/vellumor.png" 2>/dev/null || echo '?')"
printf 'convert           median %.3f s   (%s)\n' "$m" "$(identify -format '%wx%h %[channels]' "$WORKDIR/imagemagick.png" 2>/dev/null || echo '?')"
printf 'ratio convert / vellumor-reflect: %.2f\n' "$(echo "$m / $v" | bc -l)"
printf 'peak memory (KiB): vellumor-reflect %s, convert %s\n' \
    "$( { /usr/bin/time -f %M "$reflect" "$input" "$WORKDIR/vellumor.png"; } 2>&1 >/dev/null | tail -1)" \
    "$( { /usr/bin/time -f %M bash -c "$(declare -f imagemagick_job); CONVERT=$CONVERT input=$input width=$width height=$height WORKDIR=$WORKDIR imagemagick_job"; } 2>&1 >/dev/null | tail -1)"
