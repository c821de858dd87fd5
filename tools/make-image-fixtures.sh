#!/usr/bin/env bash
# Rebuilds the image decoder fixtures under tests/data/images/tools/ with outside tools
# (ImageMagick 6, netpbm, GIMP 2.10, Pillow, and Python for the files no tool writes), then
# writes tests/data/images/tools/expected.txt from outside decoders (ImageMagick, Pillow,
# GraphicsMagick) or from the files' own bytes, and checks the header facts each fixture is
# there for.
# README.md beside the fixtures says what each file is for; it is kept by hand.
#
# GIMP embeds an ICC profile stamped with the current time in its PSD files, so it runs
# under faketime with a frozen clock: with the same package versions the output is the
# same on every run.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh imagemagick netpbm gimp python3-pil faketime libjpeg-turbo-progs graphicsmagick

out=tests/data/images/tools
mkdir -p "$out"
outabs=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ImageMagick's own convert, whatever else of that name stands earlier on PATH.
IM=/usr/bin/convert
# Debian's python3 has Pillow; another python3 earlier on PATH may not.
PY=/usr/bin/python3

rm -f "$out"/*.psd "$out"/*.bmp "$out"/*.jpg "$out"/*.pgm "$out"/*.ppm "$out"/*.tga "$out"/expected.txt

# --- PSD from ImageMagick: straight (un-matted) colours in the merged image ---------------
$IM -size 1x1 xc:'rgba(0,0,255,0.78431)' -depth 8 -compress None "$out/psd_im_straight_raw.psd"
$IM -size 1x1 xc:'rgba(0,0,255,0.78431)' -depth 8 -compress RLE "$out/psd_im_straight_rle.psd"
$IM -size 1x1 xc:'rgba(0,0,255,0.78431)' -depth 16 -compress None "$out/psd_im_straight_16.psd"
$IM \( xc:'rgba(0,0,255,0.784314)' xc:'rgba(200,180,160,0.501961)' +append \) \
    \( xc:'rgba(255,255,255,0.250980)' xc:'rgba(10,200,30,0.901961)' +append \) -append \
    -depth 8 -compress None "$out/psd_im_straight_2x2.psd"
# Grey colour mode: the loader refuses it.
$IM \( xc:'gray(0)' xc:'gray(85)' +append \) \( xc:'gray(170)' xc:'gray(255)' +append \) -append \
    -colorspace Gray -depth 8 -compress None "$out/psd_grey.psd"

# --- BMP from ImageMagick and netpbm ----------------------------------------------------
# OS/2 1-bit: 12-byte header, 3-byte palette entries; index 0 is white.
$IM -size 1x1 xc:white -monochrome BMP2:"$out/bmp_os2_1bit.bmp"
# OS/2 8-bit with a full 256-entry palette whose last entries are the ones used: 252 greys,
# then red, green, blue and (200,100,50) at indices 252..255.
printf 'P3\n4 1\n255\n255 0 0  0 255 0  0 0 255  200 100 50\n' > "$tmp/tail.ppm"
pgmramp -lr 252 1 | pgmtoppm white > "$tmp/ramp.ppm"
pamcat -lr "$tmp/ramp.ppm" "$tmp/tail.ppm" > "$tmp/map.ppm"
printf 'P3\n6 1\n255\n0 0 0  255 0 0  0 255 0  0 0 255  200 100 50  255 255 255\n' \
  | ppmtobmp -quiet -os2 -bpp 8 -mapfile "$tmp/map.ppm" > "$out/bmp_os2_8bit.bmp"
# OS/2 24-bit, the control: no palette, rows padded to 4 bytes.
printf 'P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  10 20 30\n' \
  | ppmtobmp -quiet -os2 -bpp 24 > "$out/bmp_os2_24bit.bmp"
# 8-bit RLE (compression 1): the loader refuses it.
$IM \( xc:red xc:red xc:red xc:lime +append \) \( xc:blue xc:blue xc:white xc:white +append \) \
    -append -type Palette -compress RLE BMP3:"$out/bmp_rle8.bmp"

# Top-down BMP (negative height): no common tool writes one, so it is written field by field.
$PY - "$out/bmp_top_down.bmp" <<'EOF'
import struct, sys
w, h = 2, 2
rows = [[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (10, 20, 30)]]  # top row first
stride = (w * 3 + 3) & ~3
pix = b"".join(b"".join(bytes((b, g, r)) for r, g, b in row).ljust(stride, b"\0") for row in rows)
info = struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 24, 0, len(pix), 2835, 2835, 0, 0)
head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pix), 0, 0, 14 + len(info))
open(sys.argv[1], "wb").write(head + info + pix)
EOF

# --- JPEG from ImageMagick: blue with a red right edge, chroma subsampled -----------------
$IM -size 17x8 xc:blue -fill red -draw 'line 16,0 16,7' -sampling-factor 2x1 -quality 90 "$out/jpeg_422_odd.jpg"
$IM -size 16x8 xc:blue -fill red -draw 'line 14,0 14,7' -draw 'line 15,0 15,7' \
    -sampling-factor 2x1 -quality 90 "$out/jpeg_422_even.jpg"
$IM -size 17x8 xc:blue -fill red -draw 'line 16,0 16,7' -sampling-factor 2x2 -quality 90 "$out/jpeg_420_odd.jpg"
$IM -size 17x8 xc:blue -fill red -draw 'line 16,0 16,7' -sampling-factor 1x1 -quality 90 "$out/jpeg_444_odd.jpg"
# Arithmetic coding, from libjpeg-turbo's cjpeg (ImageMagick writes Huffman tables only).
printf 'P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  10 20 30\n' | cjpeg -arithmetic > "$out/jpeg_arithmetic.jpg"

# --- PNM from netpbm: pamdepth writes raw samples at the given maxval ---------------------
printf 'P2\n4 1\n255\n0 85 153 255\n' | pamdepth 15 > "$out/pgm_max15.pgm"
printf 'P3\n2 2\n255\n255 0 0  3 5 8\n85 171 104  252 130 255\n' | pamdepth 100 > "$out/ppm_max100.ppm"
printf 'P2\n5 1\n65535\n0 197 32637 65470 65535\n' | pamdepth 1000 > "$out/pgm_max1000.pgm"
printf 'P3\n2 2\n65535\n4660 0 65535  32896 257 1000\n40000 65280 1  300 30000 60000\n' \
  | pamdepth 65535 > "$out/ppm_max65535.ppm"
printf 'P2\n4 1\n255\n0 77 200 255\n' | pamdepth 255 > "$out/pgm_max255.pgm"
# Plain (text) samples, as netpbm writes them on request.
printf 'P3\n2 1\n255\n255 0 0  0 0 255\n' | pnmtoplainpnm > "$out/ppm_plain.ppm"

# --- TGA from Pillow: a black-and-white image is written 1 bit a pixel (image type 3) -----
# Rows padded to whole bytes, leftmost pixel in the top bit, bottom row first unless the
# orientation says top first. With run-length coding (type 11) Pillow codes each packed byte
# as a pixel and cannot read its own file back; GraphicsMagick refuses it.
$PY - "$out" <<'EOF'
import os, sys
from PIL import Image
out = sys.argv[1]
def bw(w, h, white):
    im = Image.new("1", (w, h))
    for p in white:
        im.putpixel(p, 1)
    return im
bw(9, 2, [(0, 0), (8, 0), (3, 1)]).save(os.path.join(out, "tga_1bit.tga"))
bw(12, 3, [(0, 0), (11, 0), (5, 1), (6, 1), (1, 2)]).save(os.path.join(out, "tga_1bit_top.tga"),
                                                          orientation=1)
bw(9, 2, [(0, 0), (8, 0), (3, 1)]).save(os.path.join(out, "tga_1bit_rle.tga"), compression="tga_rle")
EOF

# --- Pictures given to GIMP and ImageMagick: PNGs that ImageMagick writes from samples ----
# A 16-bit picture keeps its 16-bit samples in GIMP (PNG64); an 8-bit one stays RGBA (PNG32).
$PY - "$tmp" <<'EOF'
import os, struct, subprocess, sys
tmp = sys.argv[1]
def png(name, w, h, depth, px):
    form = ">4H" if depth == 16 else "4B"
    raw = b"".join(struct.pack(form, *p) for p in px)
    subprocess.run(["/usr/bin/convert", "-size", "%dx%d" % (w, h), "-depth", str(depth), "-endian", "MSB",
                    "rgba:-", ("PNG64:" if depth == 16 else "PNG32:") + os.path.join(tmp, name)],
                   input=raw, check=True)
# One pixel, (57592, 0, 0, 35859).
png("pixel16.png", 1, 1, 16, [(57592, 0, 0, 35859)])
# 16x8 smooth 16-bit colours; alpha from 0 to 65535, down each column, left to right.
png("gradient16.png", 16, 8, 16, [(x * 4369, 65535 - y * 9362, 20000 + x * 1500 - y * 2000,
                                   (x * 8 + y) * 65535 // 127) for y in range(8) for x in range(16)])
# 8x4 colours with alpha from 255 down to 183, for GIMP's linear-light 8-bit precision.
png("linear8.png", 8, 4, 8, [(x * 36, y * 85, 255 - x * 36, 255 - (y * 8 + x) * 7 // 3)
                             for y in range(4) for x in range(8)])
EOF
# ImageMagick's PSD of the 16-bit gradient: straight colours at 16 bits.
$IM "$tmp/gradient16.png" -depth 16 -compress None "$out/psd_im_straight_16_gradient.psd"

# --- GIMP: PSD (merged image matted against white; 16-bit RLE) and BMP with bit masks ----
cat > "$tmp/fixtures.scm" <<EOF
(define out "$outabs/")
(define (put d x y px)
  (let* ((n (length px)) (v (cons-array n 'byte)))
    (let loop ((i 0) (l px)) (if (pair? l) (begin (aset v i (car l)) (loop (+ i 1) (cdr l)))))
    (gimp-drawable-set-pixel d x y n v)))
; An image of one layer; pixels given left to right, top row first.
(define (image-of w h type pixels)
  (let* ((img (car (gimp-image-new w h RGB)))
         (lay (car (gimp-layer-new img w h type "px" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer img lay 0 0)
    (let loop ((i 0) (l pixels))
      (if (pair? l) (begin (put lay (modulo i w) (quotient i w) (car l)) (loop (+ i 1) (cdr l)))))
    (list img lay)))
(define (image-2x2 type p00 p10 p01 p11) (image-of 2 2 type (list p00 p10 p01 p11)))
(define (save-psd p name)
  (file-psd-save RUN-NONINTERACTIVE (car p) (cadr p) (string-append out name) name 0 0))
; write-color-space 1 gives the 56-byte header; 0 gives a 124-byte one with colour space data.
(define (save-bmp p name rgb-format)
  (file-bmp-save2 RUN-NONINTERACTIVE (car p) (cadr p) (string-append out name) name 0 1 rgb-format))

; Colours chosen so that taking the white matte out again is exact.
(save-psd (image-2x2 RGBA-IMAGE '(0 0 255 200) '(120 30 195 85) '(205 155 5 51) '(30 120 195 170))
          "psd_gimp_matted.psd")
(let ((p (image-2x2 RGB-IMAGE '(255 0 0) '(0 200 0) '(10 20 250) '(128 64 32))))
  (gimp-image-convert-precision (car p) PRECISION-U16-GAMMA)
  (save-psd p "psd_gimp_16.psd"))
; 16-bit RGBA: the merged image is matted against white at 16 bits. Alpha from 1 to 254.
(let ((p (image-of 8 2 RGBA-IMAGE
           '((0 127 230 1) (10 200 30 2) (255 0 128 5) (60 90 120 10)
             (0 127 230 15) (200 100 50 16) (0 127 230 21) (33 66 99 40)
             (250 5 128 63) (0 127 230 64) (77 150 222 100) (1 2 3 127)
             (128 128 128 128) (0 127 230 200) (90 180 45 250) (0 127 230 254)))))
  (gimp-image-convert-precision (car p) PRECISION-U16-GAMMA)
  (save-psd p "psd_gimp_16_rgba.psd"))
; Pictures loaded from the PNGs above: the 16-bit ones stay at 16 bits, the 8-bit one is
; converted to linear light. Their merged images lie a little below what a white matte leaves.
; The layer moves to a new image at the loaded one's precision: a loaded image carries metadata
; with random identifiers, which the PSD would keep.
(define (export-png png precision name)
  (let* ((file (string-append "$tmp/" png))
         (src (car (gimp-file-load RUN-NONINTERACTIVE file png)))
         (img (car (gimp-image-new-with-precision (car (gimp-image-width src)) (car (gimp-image-height src))
                                                  RGB (car (gimp-image-get-precision src)))))
         (lay (car (gimp-layer-new-from-drawable (car (gimp-image-get-active-layer src)) img))))
    (gimp-image-insert-layer img lay 0 0)
    (if (> precision 0) (gimp-image-convert-precision img precision))
    (save-psd (list img lay) name)))
(export-png "pixel16.png" 0 "psd_gimp_16bit_pixel.psd")
(export-png "gradient16.png" 0 "psd_gimp_16bit_gradient.psd")
(export-png "linear8.png" PRECISION-U8-LINEAR "psd_gimp_linear_8.psd")

(save-bmp (image-2x2 RGBA-IMAGE '(0 0 255 200) '(200 180 160 128) '(255 255 255 64) '(10 200 30 230))
          "bmp_gimp_rgba.bmp" 4)
; 5- and 6-bit levels whose widening to 8 bits is the same by bit replication and by rounding.
(save-bmp (image-2x2 RGB-IMAGE '(255 0 0) '(0 255 0) '(0 0 255) '(206 97 33)) "bmp_gimp_565.bmp" 0)
(save-bmp (image-2x2 RGB-IMAGE '(255 0 0) '(0 255 0) '(0 0 255) '(206 99 33)) "bmp_gimp_555.bmp" 2)
(save-bmp (image-2x2 RGBA-IMAGE '(255 0 0 255) '(0 255 0 255) '(255 255 0 0) '(206 99 33 255))
          "bmp_gimp_5551.bmp" 1)
(save-bmp (image-2x2 RGB-IMAGE '(255 0 0) '(0 255 0) '(0 0 255) '(200 100 50)) "bmp_gimp_888.bmp" 3)
EOF
# A fresh profile and caches (babl keeps timings of its conversions there) on every run.
mkdir -p "$tmp/gimp-profile" "$tmp/cache" "$tmp/data"
GIMP2_DIRECTORY="$tmp/gimp-profile" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data" faketime -f '2000-01-01 00:00:00' \
  gimp -i -n -d -f -b "(load \"$tmp/fixtures.scm\")" -b '(gimp-quit 0)' > "$tmp/gimp.log" 2>&1 \
  || { cat "$tmp/gimp.log"; exit 1; }
for f in psd_gimp_matted.psd psd_gimp_16.psd psd_gimp_16_rgba.psd psd_gimp_16bit_pixel.psd \
         psd_gimp_16bit_gradient.psd psd_gimp_linear_8.psd bmp_gimp_rgba.bmp bmp_gimp_565.bmp bmp_gimp_555.bmp \
         bmp_gimp_5551.bmp bmp_gimp_888.bmp; do
  [ -s "$out/$f" ] || { cat "$tmp/gimp.log"; echo "GIMP did not write $f" >&2; exit 1; }
done

# --- expected.txt, and the facts each file is there for ----------------------------------
$PY - "$out" <<'EOF'
import io, os, struct, subprocess, sys
from PIL import Image

out = sys.argv[1]
IM = "/usr/bin/convert"


def path(name):
    return os.path.join(out, name)


def check(cond, what):
    if not cond:
        sys.exit("fixture check failed: " + what)


def magick_decode(identify, convert, src, opts=(), depth=8):
    """RGBA as an ImageMagick-like tool decodes src (`convert src -depth D rgba:-`, samples most
    significant byte first), or None when it refuses the file."""
    size = subprocess.run(identify + ["-format", "%w %h", src], capture_output=True)
    raw = subprocess.run(convert + list(opts) + [src, "-depth", str(depth), "-endian", "MSB", "rgba:-"],
                         capture_output=True)
    if size.returncode != 0 or raw.returncode != 0:
        return None
    w, h = (int(v) for v in size.stdout.split())
    step = depth // 2
    check(len(raw.stdout) == w * h * step, src + ": decoded size")
    form = ">4B" if depth == 8 else ">4H"
    return w, h, [struct.unpack_from(form, raw.stdout, i) for i in range(0, len(raw.stdout), step)]


def im_decode(name, frame=0, unblend=True, depth=8):
    """ImageMagick's RGBA decode, as `convert f -depth 8 rgba:-` gives it (or at 16 bits)."""
    opts = [] if unblend else ["-define", "psd:alpha-unblend=off"]
    got = magick_decode(["/usr/bin/identify"], [IM], "%s[%d]" % (path(name), frame), opts, depth)
    check(got is not None, name + ": ImageMagick reads it")
    return got


def gm_decode(name):
    """GraphicsMagick's 8-bit RGBA decode, or None when it refuses the file."""
    return magick_decode(["gm", "identify"], ["gm", "convert"], path(name))


def pil_decode(name):
    """Pillow's decode, or None when Pillow cannot read the file."""
    try:
        im = Image.open(path(name))
        im.load()
    except Exception:
        return None
    if im.mode == "I":  # deep grey: Pillow widens samples to 0..65535
        px = [min(255, (v + 128) // 257) for v in im.getdata()]
        return im.size[0], im.size[1], [(v, v, v, 255) for v in px]
    return im.size[0], im.size[1], list(im.convert("RGBA").getdata())


def u16(d, o):
    return struct.unpack_from(">H", d, o)[0]


def u32(d, o):
    return struct.unpack_from(">I", d, o)[0]


def unpackbits(src):
    """PackBits: decodes all of src (a header of 128 is a no-op; ImageMagick ends rows with one)."""
    res, o = bytearray(), 0
    while o < len(src):
        c = src[o]
        o += 1
        if c < 128:
            res += src[o:o + c + 1]
            o += c + 1
        elif c > 128:
            res += src[o:o + 1] * (257 - c)
            o += 1
    return bytes(res)


def read_planes(d, o, comp, nplanes, w, h, bps):
    """Planes of w*h samples (raw or PackBits rows) starting at o."""
    row = w * bps
    if comp == 0:
        data = [d[o + i * row * h:o + (i + 1) * row * h] for i in range(nplanes)]
        return data, o + nplanes * row * h
    check(comp == 1, "PSD compression %d" % comp)
    counts = [u16(d, o + 2 * i) for i in range(nplanes * h)]
    o += 2 * nplanes * h
    planes = []
    for p in range(nplanes):
        buf = b""
        for y in range(h):
            n = counts[p * h + y]
            rowdata = unpackbits(d[o:o + n])
            check(len(rowdata) == row, "PackBits row length")
            o += n
            buf += rowdata
        planes.append(buf)
    return planes, o


def psd(name):
    """Header, layer channels and merged image of a PSD, as stored."""
    d = open(path(name), "rb").read()
    check(d[:4] == b"8BPS", name + ": signature")
    nch, h, w, depth, mode = u16(d, 12), u32(d, 14), u32(d, 18), u16(d, 22), u16(d, 24)
    bps = depth // 8
    o = 26
    o += 4 + u32(d, o)  # colour mode data
    o += 4 + u32(d, o)  # image resources
    lm_len = u32(d, o)
    lm_end = o + 4 + lm_len
    layers = []
    if lm_len:
        li = o + 4
        q = li + 4
        count = abs(struct.unpack_from(">h", d, q)[0])
        q += 2
        recs = []
        for _ in range(count):
            t, l, b, r = struct.unpack_from(">4i", d, q)
            q += 16
            n = u16(d, q)
            q += 2
            chans = [(struct.unpack_from(">h", d, q + 6 * i)[0], u32(d, q + 6 * i + 2)) for i in range(n)]
            q += 6 * n + 12
            q += 4 + u32(d, q)  # extra data
            recs.append((r - l, b - t, chans))
        for lw, lh, chans in recs:
            planes = {}
            for cid, ln in chans:
                comp = u16(d, q)
                pl, end = read_planes(d, q + 2, comp, 1, lw, lh, bps)
                check(end <= q + ln, name + ": layer channel length")
                planes[cid] = pl[0]
                q += ln
            layers.append(planes)
    comp = u16(d, lm_end)
    planes, _ = read_planes(d, lm_end + 2, comp, nch, w, h, bps)
    return dict(w=w, h=h, depth=depth, mode=mode, nch=nch, comp=comp, planes=planes, layers=layers,
                merged_at=lm_end)


def samples(plane, bps):
    if bps == 1:
        return list(plane)
    return [u16(plane, i) for i in range(0, len(plane), 2)]


def to8(v, bps):
    return v if bps == 1 else (v * 255 + 32767) // 65535


def psd_samples(p, planes):
    """The pixels of the given planes as stored, a tuple of samples each."""
    bps = p["depth"] // 8
    return list(zip(*[samples(pl, bps) for pl in planes]))


def layer_planes(p):
    """The first layer's red, green, blue and alpha planes."""
    return [p["layers"][0][c] for c in (0, 1, 2, -1)]


def psd_pixels(p, planes):
    """The pixels of the given planes in 8-bit RGBA, opaque where there is no alpha plane."""
    bps = p["depth"] // 8
    px = [tuple(to8(v, bps) for v in s) for s in psd_samples(p, planes)]
    return [s + (255,) if len(s) == 3 else s for s in px]


def unmatte(px):
    """Takes a white matte out of a merged pixel: c = 255 - (255 - m) * 255 / a, exactly."""
    r, g, b, a = px
    check(a > 0, "unmatte of a clear pixel")
    res = []
    for m in (r, g, b):
        num = (255 - m) * 255
        check(num % a == 0, "white matte does not come out exactly")
        res.append(255 - num // a)
    return tuple(res) + (a,)


def below_floor(px, full):
    """How far a translucent merged pixel's lowest colour lies below what a white matte leaves,
    full - alpha (0 where it lies at or above it, or where the pixel is clear or opaque)."""
    *colour, a = px
    if a in (0, full):
        return 0
    return max(0, max(full - a - m for m in colour))


def unmatte_at(px, full):
    """Takes a white matte out of a merged pixel of full scale `full`: round((m - full (1 - a)) / a),
    kept in range, so that a colour below what the matte leaves reads 0."""
    *colour, a = px
    if a in (0, full):
        return tuple(px)
    return tuple(min(full, (max(0, m + a - full) * full * 2 + a) // (2 * a)) for m in colour) + (a,)


def bmp_fields(name):
    d = open(path(name), "rb").read()
    check(d[:2] == b"BM", name + ": signature")
    off, hdr = struct.unpack_from("<II", d, 10)
    return d, off, hdr


def bmp_bitfields(name):
    """Decodes a 16/32-bit bit-mask BMP with its masks in the header, from its bytes."""
    d, off, hdr = bmp_fields(name)
    w, h, _, bpp, comp = struct.unpack_from("<iiHHI", d, 18)
    check(comp == 3, name + ": compression 3")
    masks = struct.unpack_from("<4I", d, 54)
    stride = (w * bpp // 8 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        base = off + y * stride
        row = []
        for x in range(w):
            v = int.from_bytes(d[base + x * bpp // 8:base + (x + 1) * bpp // 8], "little")
            px = []
            for i, m in enumerate(masks):
                if m == 0:
                    px.append(255 if i == 3 else 0)
                    continue
                shift = (m & -m).bit_length() - 1
                top = m >> shift
                c = (v & m) >> shift
                bits = top.bit_length()
                wide = (c * 255 + top // 2) // top
                if bits < 8 and bits > 1:
                    rep = (c << (8 - bits)) | (c >> (2 * bits - 8)) if 2 * bits >= 8 else None
                    check(rep is None or rep == wide, name + ": level needs a rounding rule")
                px.append(wide)
            row.append(tuple(px))
        rows.append(row)
    if h > 0:
        rows.reverse()
    return w, abs(h), [p for r in rows for p in r], masks


def pnm(name):
    d = open(path(name), "rb").read()
    toks, o = [], 2
    while len(toks) < 3:
        while d[o:o + 1].isspace():
            o += 1
        s = o
        while not d[o:o + 1].isspace():
            o += 1
        toks.append(int(d[s:o]))
    o += 1
    w, h, maxval = toks
    nc = 3 if d[:2] == b"P6" else 1
    bps = 1 if maxval < 256 else 2
    vals = [d[o + i] if bps == 1 else u16(d, o + 2 * i) for i in range(w * h * nc)]
    check(all(2 * v * 255 % (2 * maxval) != maxval for v in vals), name + ": sample halfway")
    wide = [(v * 255 + maxval // 2) // maxval for v in vals]
    px = [tuple(wide[i * nc:(i + 1) * nc]) for i in range(w * h)]
    px = [p * 3 + (255,) if nc == 1 else p + (255,) for p in px]
    return w, h, px, maxval


expected = {}
notes = []


def put(name, w, h, px):
    check(len(px) == w * h, name + ": pixel count")
    expected[name] = "%s %d %d %s" % (name, w, h, " ".join("%d,%d,%d,%d" % p for p in px))


def same(a, b):
    return a is not None and b is not None and tuple(a[:2]) == tuple(b[:2]) and list(a[2]) == list(b[2])


# PSD written by ImageMagick: the merged image holds straight colours.
for name in ["psd_im_straight_raw.psd", "psd_im_straight_rle.psd", "psd_im_straight_16.psd",
             "psd_im_straight_2x2.psd", "psd_im_straight_16_gradient.psd"]:
    p = psd(name)
    check(p["mode"] == 3 and p["nch"] == 4, name + ": RGB with alpha")
    check(p["comp"] == (1 if "rle" in name else 0), name + ": merged image compression")
    check(p["depth"] == (16 if "_16" in name else 8), name + ": depth")
    px = psd_pixels(p, p["planes"])
    layer = psd_pixels(p, layer_planes(p))
    check(px == layer, name + ": merged image equals the layer")
    bps = p["depth"] // 8
    wide = [tuple(v if bps == 2 else v * 257 for v in px) for px in psd_samples(p, p["planes"])]
    check(im_decode(name, unblend=False, depth=16)[2] == wide, name + ": ImageMagick's 16-bit decode, unblend off")
    pil = pil_decode(name)
    check(pil is None if p["depth"] == 16 else same((p["w"], p["h"], px), pil), name + ": Pillow")
    put(name, p["w"], p["h"], px)

# PSD written by GIMP: merged image matted against white; the layer holds straight colours.
p = psd("psd_gimp_matted.psd")
check(p["depth"] == 8 and p["nch"] == 4 and p["comp"] == 1, "psd_gimp_matted.psd: 8-bit RGBA, RLE")
merged = psd_pixels(p, p["planes"])
layer = psd_pixels(p, layer_planes(p))
check([unmatte(m) for m in merged] == layer, "psd_gimp_matted.psd: merged image is the layer on white")
check(same((2, 2, layer), im_decode("psd_gimp_matted.psd", frame=1)), "psd_gimp_matted.psd: ImageMagick layer")
check(same((2, 2, merged), pil_decode("psd_gimp_matted.psd")), "psd_gimp_matted.psd: Pillow gives the matted image")
put("psd_gimp_matted.psd", 2, 2, layer)

p = psd("psd_gimp_16.psd")
check(p["depth"] == 16 and p["nch"] == 3 and p["comp"] == 1, "psd_gimp_16.psd: 16-bit RGB, RLE")
px = psd_pixels(p, p["planes"])
check(same((2, 2, px), im_decode("psd_gimp_16.psd")), "psd_gimp_16.psd: ImageMagick")
put("psd_gimp_16.psd", 2, 2, px)

# ImageMagick's straight 16-bit gradient holds colours far below what a white matte leaves.
p = psd("psd_im_straight_16_gradient.psd")
stored = psd_samples(p, p["planes"])
check(max(below_floor(px, 65535) for px in stored) > 200 * 257,
      "psd_im_straight_16_gradient.psd: colours far below what a white matte leaves")


def matted_psd(name, depth, below_lo, below_hi):
    """A GIMP PSD whose merged image is matted against white at its own depth, its colours at
    most below_hi (and more than below_lo) below what the matte leaves. Expected: the merged
    samples un-matted at that depth (a colour below the matte's floor reads 0), then reduced to
    8 bits. ImageMagick takes the matte out to within one step of that wherever the colour lies
    at or above the floor (below it, ImageMagick's colour wraps round to the top of the scale);
    GIMP's layer holds the picture's own colours, which agree to a few levels where alpha is a
    quarter or more. Returns the file's fields, ImageMagick's decode and the expected pixels."""
    p = psd(name)
    full, bps = (1 << depth) - 1, depth // 8
    check(p["depth"] == depth and p["nch"] == 4 and p["comp"] == 1,
          "%s: %d-bit RGBA, RLE" % (name, depth))
    stored = psd_samples(p, p["planes"])
    below = max(below_floor(px, full) for px in stored)
    check(below_lo < below <= below_hi, "%s: deepest colour %d below what a white matte leaves" % (name, below))
    straight = [unmatte_at(px, full) for px in stored]
    im = im_decode(name, depth=depth)[2]
    for px, mine, theirs in zip(stored, straight, im):
        kept = [c for c in range(3) if px[3] in (0, full) or px[c] + px[3] >= full] + [3]
        check(all(abs(mine[c] - theirs[c]) <= 1 for c in kept), name + ": ImageMagick's un-matting")
    layer = psd_samples(p, layer_planes(p))
    for mine, own in zip(straight, layer):
        if min(mine[3], own[3]) >= full // 4:
            check(all(abs(to8(a, bps) - to8(b, bps)) <= 6 for a, b in zip(mine, own)),
                  name + ": the un-matted merged image is the layer's picture")
    px8 = [tuple(to8(v, bps) for v in px) for px in straight]
    put(name, p["w"], p["h"], px8)
    return p, im, px8


# GIMP's 16-bit export of an 8-bit picture: matted against white at 16 bits, every colour within
# one step of the matte's floor. (GIMP's merged alpha is not always the layer's: at the lowest
# alphas the merged image, not the layer, is what a reader of the composite gets.)
name = "psd_gimp_16_rgba.psd"
p, im16, px16 = matted_psd(name, 16, -1, 1)
alphas = sorted(to8(v, 2) for v in samples(p["planes"][3], 2))
check(alphas[0] <= 2 and alphas[-1] == 254, name + ": alpha from the lowest to 254")

# The same merged image stored raw (compression 0), written here: GIMP writes PackBits only.
raw_name = "psd_matted_16_raw.psd"
d = open(path(name), "rb").read()
open(path(raw_name), "wb").write(d[:p["merged_at"]] + struct.pack(">H", 0) + b"".join(p["planes"]))
q = psd(raw_name)
check(q["comp"] == 0 and q["planes"] == p["planes"], raw_name + ": raw copy of the merged image")
check(im_decode(raw_name, depth=16)[2] == im16, raw_name + ": ImageMagick reads it as the RLE file")
put(raw_name, p["w"], p["h"], px16)

# GIMP's exports of 16-bit pictures, and of an 8-bit picture in linear light: GIMP's own rounding
# puts some colours more than one step below the matte's floor, by less than one 8-bit level
# (257 steps) at 16 bits and by up to six levels at 8 bits.
matted_psd("psd_gimp_16bit_pixel.psd", 16, 1, 256)
p, _, _ = matted_psd("psd_gimp_16bit_gradient.psd", 16, 1, 256)
alphas = sorted(samples(p["planes"][3], 2))
check(alphas[0] < 257 and alphas[-1] == 65535, "psd_gimp_16bit_gradient.psd: alpha from the lowest to opaque")
matted_psd("psd_gimp_linear_8.psd", 8, 1, 6)

check(psd("psd_grey.psd")["mode"] == 1, "psd_grey.psd: grey colour mode")
expected["psd_grey.psd"] = "psd_grey.psd refused"

# BMP read the same by Pillow and ImageMagick.
for name, hdr_size, data_off in [("bmp_os2_1bit.bmp", 12, 32), ("bmp_os2_8bit.bmp", 12, 794),
                                 ("bmp_os2_24bit.bmp", 12, 26), ("bmp_top_down.bmp", 40, 54),
                                 ("bmp_gimp_888.bmp", 40, 54)]:
    _, off, hdr = bmp_fields(name)
    check((hdr, off) == (hdr_size, data_off), name + ": header size and data offset")
    pil, im = pil_decode(name), im_decode(name)
    check(same(pil, im), name + ": Pillow and ImageMagick agree")
    put(name, *pil)

# Pillow's 1-bit TGAs (image type 3): GraphicsMagick reads them as Pillow does.
for name, top_first in [("tga_1bit.tga", False), ("tga_1bit_top.tga", True)]:
    d = open(path(name), "rb").read()
    check((d[1], d[2], d[16], bool(d[17] & 0x20)) == (0, 3, 1, top_first),
          name + ": grey, uncompressed, 1 bit, row order")
    pil = pil_decode(name)
    check(same(pil, gm_decode(name)), name + ": Pillow and GraphicsMagick agree")
    put(name, *pil)
d = open(path("tga_1bit_rle.tga"), "rb").read()
check((d[2], d[16]) == (11, 1), "tga_1bit_rle.tga: run-length coded, 1 bit")
check(pil_decode("tga_1bit_rle.tga") is None and gm_decode("tga_1bit_rle.tga") is None,
      "tga_1bit_rle.tga: Pillow and GraphicsMagick do not read it")
expected["tga_1bit_rle.tga"] = "tga_1bit_rle.tga refused"

d = open(path("jpeg_arithmetic.jpg"), "rb").read()
check(b"\xff\xc9" in d, "jpeg_arithmetic.jpg: an arithmetic-coded frame (SOF9)")
expected["jpeg_arithmetic.jpg"] = "jpeg_arithmetic.jpg refused"

check(open(path("ppm_plain.ppm"), "rb").read(2) == b"P3", "ppm_plain.ppm: plain samples (P3)")
expected["ppm_plain.ppm"] = "ppm_plain.ppm refused"

d, off, hdr = bmp_fields("bmp_rle8.bmp")
check(struct.unpack_from("<HI", d, 28) == (8, 1), "bmp_rle8.bmp: 8-bit, compression 1")
expected["bmp_rle8.bmp"] = "bmp_rle8.bmp refused"

# GIMP's 56-byte header BMPs: from the bytes; ImageMagick agrees except 1-bit alpha.
for name, bpp, masks in [("bmp_gimp_rgba.bmp", 32, (0xff0000, 0xff00, 0xff, 0xff000000)),
                         ("bmp_gimp_565.bmp", 16, (0xf800, 0x7e0, 0x1f, 0)),
                         ("bmp_gimp_555.bmp", 16, (0x7c00, 0x3e0, 0x1f, 0)),
                         ("bmp_gimp_5551.bmp", 16, (0x7c00, 0x3e0, 0x1f, 0x8000))]:
    d, off, hdr = bmp_fields(name)
    check((hdr, off) == (56, 70) and struct.unpack_from("<H", d, 28)[0] == bpp, name + ": 56-byte header")
    w, h, px, m = bmp_bitfields(name)
    check(m == masks, name + ": masks")
    check(pil_decode(name) is None, name + ": Pillow refuses 56-byte headers")
    im = im_decode(name)
    if name == "bmp_gimp_5551.bmp":
        # ImageMagick reads a set 1-bit alpha as 128.
        check(im[2] == [p[:3] + ((128,) if p[3] else (0,)) for p in px], name + ": ImageMagick")
    else:
        check(same((w, h, px), im), name + ": ImageMagick")
    put(name, w, h, px)

# JPEG: ImageMagick's decode (libjpeg, smooth chroma upsampling); Pillow gives the same.
for name, sampling in [("jpeg_422_odd.jpg", "2x1,1x1,1x1"), ("jpeg_422_even.jpg", "2x1,1x1,1x1"),
                       ("jpeg_420_odd.jpg", "2x2,1x1,1x1"), ("jpeg_444_odd.jpg", "1x1,1x1,1x1")]:
    got = subprocess.run(["/usr/bin/identify", "-format", "%[jpeg:sampling-factor]", path(name)],
                         check=True, capture_output=True, text=True).stdout
    check(got == sampling, name + ": sampling factors " + got)
    im = im_decode(name)
    check(same(im, pil_decode(name)), name + ": Pillow and ImageMagick agree")
    put(name, *im)

# PNM: round(v * 255 / maxval) from the samples; Pillow agrees, ImageMagick truncates.
for name, maxval in [("pgm_max15.pgm", 15), ("ppm_max100.ppm", 100), ("pgm_max1000.pgm", 1000),
                     ("ppm_max65535.ppm", 65535), ("pgm_max255.pgm", 255)]:
    w, h, px, mv = pnm(name)
    check(mv == maxval, name + ": maxval")
    check(same((w, h, px), pil_decode(name)), name + ": Pillow")
    put(name, w, h, px)

order = sorted(expected)
with open(path("expected.txt"), "w") as f:
    for name in order:
        f.write(expected[name] + "\n")
listed = set(order) | {"expected.txt", "README.md"}
check(set(os.listdir(out)) <= listed, "a file in %s has no expected line" % out)
print("wrote %d fixtures and expected.txt" % len(order))
EOF
