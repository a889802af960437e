"""The pictures the README shows (the default table, the knee view, a load
line, 200 curves) and a view cut at both axes, made afresh and rendered by
real SVG engines:
rsvg-convert (librsvg2-bin) and headless Chromium. Each PNG must show the
whole picture, not a blank, with every curve's colour in it (of 200 curves,
every tenth), the knees and the load line where they belong, and the labels
beside the plot.

    render_test.py rsvg | chromium

BJT_KEEP_PNG=DIR keeps the PNGs there, to be looked at.

Exits 77 (reported as skipped) when the engine is not installed, saying so.
Chromium is found through BJT_CHROMIUM, else as chromium, chromium-browser,
google-chrome or google-chrome-stable on PATH.
"""

import collections
import os
import shutil
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_support import BJT_PLOT, DOCS_PICTURES, SVG, Directory, Picture, make_table, run  # noqa: E402

SKIPPED = 77


def png_pixels(data):
    """(width, height, rows of (r, g, b)) of an 8-bit, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and interlace == 0 and colour in (2, 6), "PNG form %d/%d/%d" % (depth, colour, interlace)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append(line)
        previous = line
    # Transparent pixels count as the white page behind them.
    pixels = []
    for line in rows:
        row = []
        for i in range(0, stride, channels):
            r, g, b = line[i], line[i + 1], line[i + 2]
            if channels == 4:
                a = line[i + 3]
                r, g, b = [(c * a + 255 * (255 - a)) // 255 for c in (r, g, b)]
            row.append((r, g, b))
        pixels.append(row)
    return width, height, pixels


def dark(pixel):
    return max(pixel) < 110


# The README's pictures, and a view cut at both axes (--vce-max, --ic-max),
# whose lines must end at the plot's edges in the engine too.
VIEWS = dict(DOCS_PICTURES)
VIEWS["cut.svg"] = ({}, ["--vce-max", "5", "--ic-max", "12", "BJT_Transistor_vi.csv", "cut.svg"])
# A caption too wide for one line beside the plot.
VIEWS["wide_caption.svg"] = ({}, ["--load-line", "13.8,2212.5", "BJT_Transistor_vi.csv", "wide_caption.svg"])
# 200 curves for a phone: their labels below the plot.
VIEWS["narrow_200_curves.svg"] = ({"IBDelta": "1.", "NIBase": 199},
                                  ["--narrow", "BJT_Transistor_vi.csv", "narrow_200_curves.svg"])


def plot_area(picture):
    """(left, top, right, bottom) of the plot's frame."""
    frame = picture.by_id("axes").find(SVG + "rect")
    left, top = float(frame.get("x")), float(frame.get("y"))
    return int(left), int(top), int(left + float(frame.get("width"))), int(top + float(frame.get("height")))


def check_cut(pixels, picture):
    """No curve's colour above the plot area, where the cut lines would run on."""
    targets = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5)) for c in {p.get("stroke") for p in picture.curve_paths()}]
    left, top, right, _ = plot_area(picture)
    above = sum(1 for row in pixels[:top - 4] for p in row[left:right]
                if any(max(abs(a - b) for a, b in zip(p, t)) <= 24 for t in targets))
    print("curve colours above the plot: %d pixels" % above)
    return [] if above == 0 else ["curve colours in %d pixels above the plot" % above]


def check_rendering(png, picture, cut=False):
    width, height, pixels = png_pixels(png)
    flat = [p for row in pixels for p in row]
    marked = sum(1 for p in flat if min(p) < 200)
    print("%dx%d, %.1f%% of the pixels marked" % (width, height, 100.0 * marked / len(flat)))
    assert width >= int(picture.root.get("width")) and height >= int(picture.root.get("height")), \
        "picture cut: %dx%d" % (width, height)
    assert 0.02 * len(flat) < marked < 0.5 * len(flat), "blank or flooded: %d of %d pixels marked" % (marked, len(flat))
    failures = []
    paths = picture.curve_paths()
    many = len(paths) > 25
    # Of many thin curves each shows less, and a neighbour's colour is near.
    # A cut view hides the curves of 40 uA and more but for their
    # saturation lines, under the curves drawn after them: its colours are
    # not each to be seen.
    colours = [] if cut else [p.get("stroke") for p in paths][::10 if many else 1]
    if cut:
        failures += check_cut(pixels, picture)
    # A line's pixels go with the plot's width.
    left, _, right, _ = plot_area(picture)
    least = (20 if many else 300) * (right - left) / 720
    histogram = collections.Counter(flat)
    for colour in colours:
        target = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        # More than the legend's sample of the colour alone (about 80 pixels).
        count = sum(n for p, n in histogram.items() if max(abs(a - b) for a, b in zip(p, target)) <= 24)
        print("%s: %d pixels" % (colour, count))
        if count < least:
            failures.append("%s shows in %d pixels only" % (colour, count))

    def near(x, y, reach=2):
        return [pixels[j][i] for j in range(int(y) - reach, int(y) + reach + 1)
                for i in range(int(x) - reach, int(x) + reach + 1) if 0 <= i < width and 0 <= j < height]

    for mark in picture.root.iter(SVG + "circle"):
        at = (float(mark.get("cx")), float(mark.get("cy")))
        if mark.get("class") == "knee" and not any(dark(p) for p in near(*at, reach=1)):
            failures.append("no knee mark at %s,%s" % (mark.get("cx"), mark.get("cy")))
    for element in picture.root.iter(SVG + "path"):
        if element.get("id") == "load-line":
            (x0, y0), (x1, y1) = picture.path_points(element)[:2]
            # A dashed line: most stretches of a few pixels along it have ink.
            stretches = [(x0 + (x1 - x0) * k / 40, y0 + (y1 - y0) * k / 40) for k in range(4, 37)]
            inked = sum(1 for x, y in stretches if any(dark(p) for p in near(x, y)))
            print("load line: %d of %d stretches inked" % (inked, len(stretches)))
            if inked < 0.6 * len(stretches):
                failures.append("the load line shows in %d of %d stretches" % (inked, len(stretches)))
    # Nothing runs off the picture: its last columns and rows stay blank.
    edge = sum(1 for row in pixels for p in row[width - 4:] if min(p) < 200)
    edge += sum(1 for row in pixels[height - 3:] for p in row if min(p) < 200)
    print("at the right and bottom edges: %d pixels marked" % edge)
    if edge:
        failures.append("%d pixels marked at the picture's right or bottom edge: a text runs off it" % edge)
    # The legend or the labels at the curves' ends, right of the plot; or
    # below it, under the V_CE title.
    left, top, right, bottom = plot_area(picture)
    beside = right + 40 < width
    region = [row[right + 6:] for row in pixels[top:bottom]] if beside else pixels[bottom + 46:]
    legend = sum(1 for row in region for p in row if min(p) < 200)
    print("%s the plot: %d pixels marked" % ("right of" if beside else "below", legend))
    if legend < 500:
        failures.append("the legend shows in %d pixels only" % legend)
    assert not failures, "; ".join(failures)


def find_chromium():
    named = os.environ.get("BJT_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else shutil.which(named)
    for name in ("chromium", "chromium-browser", "google-chrome", "google-chrome-stable"):
        found = shutil.which(name)
        if found:
            return found
    return None


def render_rsvg(directory, svg_name):
    converter = shutil.which("rsvg-convert")
    if not converter:
        print("SKIPPED: rsvg-convert not found (the package librsvg2-bin has it; .ci/run installs it)")
        sys.exit(SKIPPED)
    subprocess.run([converter, "-o", directory.file("rsvg.png"), directory.file(svg_name)], check=True, timeout=120)
    return directory.read("rsvg.png")


def render_chromium(directory, svg_name, width, height):
    browser = find_chromium()
    if not browser:
        print("SKIPPED: no Chromium found (set BJT_CHROMIUM, or install the package chromium; .ci/run does)")
        sys.exit(SKIPPED)
    profile = directory.file("profile")
    os.mkdir(profile)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
               "--window-size=%d,%d" % (width, height), "--screenshot=" + directory.file("chromium.png")]
    # The sandbox refuses to start as root; anyone else keeps it.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    command.append("file://" + directory.file(svg_name))
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    assert done.returncode == 0 and os.path.exists(directory.file("chromium.png")), done.stderr.decode()[-2000:]
    return directory.read("chromium.png")


def main():
    engine = sys.argv[1] if len(sys.argv) > 1 else ""
    if engine not in ("rsvg", "chromium"):
        sys.exit(__doc__)
    for name, (parameters, args) in VIEWS.items():
        print("--- %s" % name)
        with Directory() as directory:
            make_table(directory, **parameters)
            done = run(BJT_PLOT, directory, args)
            assert done.returncode == 0, done.stderr
            svg = directory.read(name)
            picture = Picture(svg)
            width, height = int(picture.root.get("width")), int(picture.root.get("height"))
            png = render_rsvg(directory, name) if engine == "rsvg" else \
                render_chromium(directory, name, width, height)
            keep = os.environ.get("BJT_KEEP_PNG")
            if keep:
                with open(os.path.join(keep, "%s-%s.png" % (engine, name[:-4])), "wb") as f:
                    f.write(png)
            check_rendering(png, picture, cut=name == "cut.svg")
    print("rendered by %s: every view shows its curves, marks and legend" % engine)


if __name__ == "__main__":
    main()
