"""What the bjt_plot tests share: running the programs, tables and pictures.

The programs come from the environment the test runner sets: BJT_VI and
BJT_PLOT (the builds under test), BJT_VI_FAST and BJT_PLOT_FAST (built for
speed and without sanitizers: large tables, and runs under an address-space
limit, which a sanitized program cannot start in), BJT_DOCS (the folder of
the pictures committed for the README).
"""

import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"

BJT_VI = os.environ.get("BJT_VI", "")
BJT_VI_FAST = os.environ.get("BJT_VI_FAST", "") or BJT_VI
BJT_PLOT = os.environ.get("BJT_PLOT", "")
BJT_PLOT_FAST = os.environ.get("BJT_PLOT_FAST", "")
DOCS = os.environ.get("BJT_DOCS", "")

MICRO = "\u00b5"

# The pictures the README shows, each made in an empty directory by bjt_vi
# (under the parameters given) and then bjt_plot with the arguments given.
DOCS_PICTURES = {
    "BJT_Transistor_vi.svg": ({}, []),
    "knee.svg": ({}, ["--knee", "BJT_Transistor_vi.csv", "knee.svg"]),
    "load_line.svg": ({}, ["--load-line", "12,1000", "BJT_Transistor_vi.csv", "load_line.svg"]),
    "200_curves.svg": ({"IBDelta": "1.", "NIBase": 199}, ["BJT_Transistor_vi.csv", "200_curves.svg"]),
    # The picture for a phone: the load line and the knees, the legend below the plot.
    "narrow.svg": ({}, ["--narrow", "--knee", "--load-line", "12,1000", "BJT_Transistor_vi.csv", "narrow.svg"]),
    # The README's worked example: gain 100, twelve curves, 0.05 V steps up to 30 V.
    "worked_example.svg": ({"beta": "100.", "NIBase": 11, "V_CEDelta": "0.05", "V_CEMax": "30."},
                           ["BJT_Transistor_vi.csv", "worked_example.svg"]),
}

# The parameter file's records, counted from 1, and the field each holds.
PARAMETER_RECORD = {"beta": 2, "Saturation_Resistance": 3, "Early_Voltage": 4, "IC0": 5,
                    "IBDelta": 6, "NIBase": 7, "V_CEDelta": 8, "V_CEMax": 9}


# The parameters of a first run, in the model's units (amperes, ohms, volts).
DEFAULT_MODEL = {"beta": 350.0, "Saturation_Resistance": 45.0, "Early_Voltage": 100.0, "IC0": 200.0 / 1e9,
                 "IBDelta": 10.0 / 1e6}


def model_milliamperes(volts, base, p=DEFAULT_MODEL):
    """The collector current as bjt_vi's model computes it, operation by
    operation in binary64: the active or the saturation current, whichever
    is smaller, times the Early factor."""
    active = p["IC0"] + p["beta"] * base
    saturated = volts / p["Saturation_Resistance"]
    early = 1.0 + volts / p["Early_Voltage"]
    return (saturated * early if active > saturated else active * early) * 1000.0


def knee_volts(curve, p=DEFAULT_MODEL):
    """The voltage where curve `curve` (from 0) leaves saturation."""
    return p["Saturation_Resistance"] * (p["beta"] * (p["IBDelta"] * curve) + p["IC0"])


class Directory:
    """A fresh temporary directory, removed at the end."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="bjt_plot_")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def names(self):
        return sorted(os.listdir(self.path))


def run(program, directory, args=(), env=None, timeout=600):
    """Runs a program in the directory; returns the completed process (bytes)."""
    environment = {k: v for k, v in os.environ.items() if k not in ("ZEPHRA_RT_FLAGS", "TABSIZE")}
    environment.update(env or {})
    return subprocess.run([program, *args], cwd=directory.path, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)


def make_table(directory, program=None, env=None, **parameters):
    """bjt_vi's curve table in the directory, under the parameters given
    (the others at their defaults)."""
    program = program or BJT_VI
    if parameters:
        if not os.path.exists(directory.file("BJT_input_data.txt")):
            first = run(program, directory, env=env)
            assert first.returncode == 0, first.stderr
        records = directory.read("BJT_input_data.txt").split(b"\r\n")
        for name, value in parameters.items():
            index = PARAMETER_RECORD[name] - 1
            records[index] = str(value).rjust(25).encode() + records[index][25:]
        directory.write("BJT_input_data.txt", b"\r\n".join(records))
    done = run(program, directory, env=env)
    assert done.returncode == 0, done.stderr
    return directory.read("BJT_Transistor_vi.csv")


def table_records(data):
    """The records of a table as bjt_vi writes it (any of its terminators)."""
    text = data.decode("ascii")
    records = text.replace("\n\r", "\n").replace("\r\n", "\n").split("\n")
    return records[:-1] if records and records[-1] == "" else records


def table_points(data):
    """Header labels and, per curve, its distinct points in increasing
    voltage (fields that are no number left out)."""
    records = table_records(data)
    labels = [field.strip() for field in records[0].split(",")[1:]]
    curves = [[] for _ in labels]
    for record in records[1:]:
        fields = record.split(",")
        try:
            voltage = float(fields[0])
        except ValueError:
            continue
        for curve, field in enumerate(fields[1:]):
            if field.strip("*") and field not in ("NaN", "INF", "-INF"):
                curves[curve].append((voltage, float(field)))
    distinct = []
    for points in curves:
        points = sorted(set(points), key=lambda p: p[0])
        distinct.append(points)
    return labels, distinct


class Picture:
    """A bjt_plot picture parsed as XML, its curves mapped back to values
    through the positions of the tick labels."""

    def __init__(self, data):
        self.data = data
        self.root = ET.fromstring(data)
        self.voltage_ticks = self._ticks("voltage-ticks", "x")
        self.current_ticks = self._ticks("current-ticks", "y")

    def by_id(self, name):
        for element in self.root.iter():
            if element.get("id") == name:
                return element
        raise AssertionError("no element with id " + name)

    def _ticks(self, group, axis):
        return [(float(text.get(axis)), float(text.text)) for text in self.by_id(group).iter(SVG + "text")]

    @staticmethod
    def _mapper(ticks):
        (p0, v0), (p1, v1) = ticks[0], ticks[-1]
        return lambda p: v0 + (p - p0) * (v1 - v0) / (p1 - p0)

    def curve_paths(self):
        return [p for p in self.root.iter(SVG + "path") if p.get("class") == "curve"]

    @staticmethod
    def pieces(path):
        """The pieces of "Mx,yLx,y x,y ... Mx,yLx,y ...", each a list of points."""
        d = path.get("d")
        assert d.startswith("M"), d
        found = []
        for piece in d[1:].split("M"):
            pairs = piece.replace("L", " ").split()
            points = [tuple(float(v) for v in pair.split(",")) for pair in pairs]
            # A curve of one point is drawn as a line of no length.
            found.append([p for i, p in enumerate(points) if i == 0 or p != points[i - 1]])
        return found

    @staticmethod
    def path_points(path):
        """Every point of the path's pieces, in order."""
        return [p for piece in Picture.pieces(path) for p in piece]

    def resolution(self):
        """(volts, milliamperes) per hundredth of a pixel, the coordinates' step."""
        def per_pixel(ticks):
            (p0, v0), (p1, v1) = ticks[0], ticks[-1]
            return abs((v1 - v0) / (p1 - p0)) / 100
        return per_pixel(self.voltage_ticks), per_pixel(self.current_ticks)

    def curve_values(self, path):
        x, y = self._mapper(self.voltage_ticks), self._mapper(self.current_ticks)
        return [(x(px), y(py)) for px, py in self.path_points(path)]

    def legend_labels(self):
        return [text_of(t) for t in self.by_id("legend").iter(SVG + "text") if t.get("class") == "label"]

    def title(self):
        return text_of(self.by_id("title"))

    def x_of(self, volts):
        (p0, v0), (p1, v1) = self.voltage_ticks[0], self.voltage_ticks[-1]
        return p0 + (volts - v0) * (p1 - p0) / (v1 - v0)

    def y_of(self, milliamperes):
        (p0, v0), (p1, v1) = self.current_ticks[0], self.current_ticks[-1]
        return p0 + (milliamperes - v0) * (p1 - p0) / (v1 - v0)

    def hover(self, element):
        found = element.find(SVG + "title")
        return found.text if found is not None else None


def text_of(element):
    """The text of an element with its subscripts (tspans) run together."""
    return "".join(element.itertext())


def require_programs(test):
    if not BJT_VI or not BJT_PLOT:
        raise unittest.SkipTest("BJT_VI and BJT_PLOT must name the programs (the test runner sets them)")
