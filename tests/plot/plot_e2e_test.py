"""bjt_plot end to end: the real programs in fresh directories."""

import os
import re
import resource
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_support import (BJT_PLOT, BJT_PLOT_FAST, BJT_VI, BJT_VI_FAST, DEFAULT_MODEL, DOCS,  # noqa: E402
                          DOCS_PICTURES, MICRO, SVG, Directory, Picture, knee_volts, make_table, model_milliamperes,
                          require_programs, run, table_points, table_records, text_of)

UA = " " + MICRO + "A"

def assert_points_close(test, picture, got, expected, what):
    """Equal to within the rounding of coordinates to 1/100 pixel."""
    volts, milliamperes = picture.resolution()
    test.assertEqual(len(got), len(expected), what)
    for (v, i), (ev, ei) in zip(got, expected):
        test.assertAlmostEqual(v, ev, delta=0.51 * volts, msg=what)
        test.assertAlmostEqual(i, ei, delta=0.51 * milliamperes, msg=what)


def assert_on_model(test, picture, path, base, p=DEFAULT_MODEL, steepest=40.0):
    """Every point of the path is the model's current at its voltage, to
    within the rounding of coordinates to 1/100 pixel (of the voltage too,
    on a curve no steeper than `steepest` mA a volt)."""
    volts, milliamperes = picture.resolution()
    for v, i in picture.curve_values(path):
        test.assertAlmostEqual(i, model_milliamperes(v, base, p), delta=0.51 * (milliamperes + steepest * volts),
                               msg="%s at %g V" % (path.get("id"), v))


def from_standard_input(directory, args=()):
    """bjt_plot on the directory's table through standard input, which has
    no parameter file beside it: the picture of the table alone."""
    with open(directory.file("BJT_Transistor_vi.csv"), "rb") as stdin:
        done = subprocess.run([BJT_PLOT, *args, "-", "-"], cwd=directory.path, stdin=stdin, capture_output=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


class DefaultTable(unittest.TestCase):
    """In an empty directory, bjt_vi and then bjt_plot with no argument."""

    @classmethod
    def setUpClass(cls):
        require_programs(cls)
        cls.directory = Directory()
        cls.table = make_table(cls.directory)
        cls.plot = run(BJT_PLOT, cls.directory)
        cls.svg = cls.directory.read("BJT_Transistor_vi.svg") if cls.plot.returncode == 0 else b""
        cls.from_table = from_standard_input(cls.directory)

    @classmethod
    def tearDownClass(cls):
        cls.directory.__exit__()

    def test_writes_the_picture_quietly(self):
        self.assertEqual(self.plot.returncode, 0, self.plot.stderr)
        self.assertEqual(self.plot.stdout + self.plot.stderr, b"")
        self.assertEqual(self.directory.names(), ["BJT_Transistor_vi.csv", "BJT_Transistor_vi.svg",
                                                  "BJT_input_data.txt", "ReadMe2Use.txt"])

    def test_is_plain_svg_without_script_or_outside_reference(self):
        self.assertTrue(self.svg.startswith(b'<?xml version="1.0" encoding="UTF-8"'))
        picture = Picture(self.svg)
        self.assertEqual(picture.root.tag, SVG + "svg")
        self.assertEqual(picture.root.get("version"), "1.1")
        for element in picture.root.iter():
            self.assertTrue(element.tag.startswith(SVG), element.tag)
            self.assertNotIn(element.tag[len(SVG):], ("script", "foreignObject", "image", "use", "style", "a"))
            for name, value in element.attrib.items():
                self.assertNotIn("href", name)
                self.assertFalse(name.startswith("on"), name)
                self.assertNotIn("url(", value)

    def test_seven_curves_from_the_model_of_the_parameter_file_that_made_the_table(self):
        picture = Picture(self.svg)
        paths = picture.curve_paths()
        self.assertEqual(len(paths), 7)
        for n, path in enumerate(paths):
            assert_on_model(self, picture, path, n * DEFAULT_MODEL["IBDelta"])
            # Over the table's whole span, its knee a point of its own.
            values = picture.curve_values(path)
            self.assertAlmostEqual(values[0][0], 0.0, delta=0.01)
            self.assertAlmostEqual(values[-1][0], 20.0, delta=0.01)
            if n > 0:
                self.assertTrue(any(abs(v - knee_volts(n)) < 0.001 for v, _ in values), path.get("id"))
        # Below the knees every curve runs on the one saturation line, whose
        # slope in the table alternates (17.5, then 35 mA a volt).
        saturated = [(v, i) for n, path in enumerate(paths[1:], start=1) for v, i in picture.curve_values(path)
                     if 0.05 < v < knee_volts(n) - 0.001]
        self.assertGreater(len(saturated), 6)
        for v, i in saturated:
            self.assertAlmostEqual(i / v, 1000.0 / 45.0 * (1 + v / 100.0), delta=0.05)

    def test_seven_curves_through_the_table_points_in_increasing_voltage(self):
        # Without the parameter file (standard input has none beside it) the
        # table alone is drawn.
        picture = Picture(self.from_table)
        labels, curves = table_points(self.table)
        paths = picture.curve_paths()
        self.assertEqual(len(paths), 7)
        for path, expected, label in zip(paths, curves, labels):
            assert_points_close(self, picture, picture.curve_values(path), expected, label)

    def test_legend_title_and_axes_name_what_is_shown(self):
        picture = Picture(self.svg)
        # The highest curve at the top, as the curves stand.
        self.assertEqual(picture.legend_labels(), [str(10 * n) + UA for n in range(6, -1, -1)])
        self.assertIn("BJT_Transistor_vi.csv", picture.title())
        # The parameters of the run, from the parameter file beside the table.
        self.assertEqual(text_of(picture.by_id("parameters")),
                         "\u03b2 = 350, Rsat = 45 \u03a9, VA = 100 V, IC0 = 200 nA")
        # Subscripts as tspans below the baseline.
        for name, text, subscript in (("voltage-title", "VCE (V)", "CE"), ("current-title", "IC (mA)", "C")):
            title = picture.by_id(name)
            self.assertEqual(text_of(title), text)
            tspans = list(title.iter(SVG + "tspan"))
            self.assertEqual(tspans[0].text, subscript)
            self.assertGreater(float(tspans[0].get("dy")), 0)
        hovers = [picture.hover(path) for path in picture.curve_paths()]
        self.assertEqual(hovers, ["base current %d%s" % (10 * n, UA) for n in range(7)])
        self.assertEqual([v for _, v in picture.voltage_ticks], [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20])
        self.assertEqual([v for _, v in picture.current_ticks], [0, 5, 10, 15, 20, 25, 30])
        colours = [p.get("stroke") for p in picture.curve_paths()]
        self.assertEqual(len(set(colours)), 7)

    def test_committed_picture_is_the_one_the_program_makes(self):
        if not DOCS:
            self.skipTest("BJT_DOCS is not set")
        with open(os.path.join(DOCS, "BJT_Transistor_vi.svg"), "rb") as f:
            committed = f.read()
        self.assertTrue(committed == self.svg, "docs/BJT_Transistor_vi.svg is stale: remake it as the README says")

    def test_help_names_the_defaults(self):
        with Directory() as empty:
            shown = run(BJT_PLOT, empty, ["--help"])
            self.assertEqual(shown.returncode, 0)
            self.assertIn(b"bjt_plot [OPTION]... [TABLE.csv [OUT.svg]]", shown.stdout)
            self.assertIn(b"BJT_Transistor_vi.csv", shown.stdout)
            self.assertIn(b"BJT_Transistor_vi.svg", shown.stdout)
            self.assertEqual(empty.names(), [])


class TableForms(unittest.TestCase):
    """Tables bjt_vi writes under other parameters and record terminators."""

    def setUp(self):
        require_programs(self)

    def test_every_record_terminator_draws_the_same_picture(self):
        pictures = []
        for flags, convert in (("", None), ("-maceol", None), ("", lambda t: t.replace(b"\r\n", b"\n"))):
            with Directory() as directory:
                table = make_table(directory, env={"ZEPHRA_RT_FLAGS": flags} if flags else None)
                if convert:
                    directory.write("BJT_Transistor_vi.csv", convert(table))
                done = run(BJT_PLOT, directory)
                self.assertEqual(done.returncode, 0, done.stderr)
                pictures.append(directory.read("BJT_Transistor_vi.svg"))
        self.assertEqual(pictures[1], pictures[0])
        self.assertEqual(pictures[2], pictures[0])

    def test_fields_too_wide_are_left_out_and_counted(self):
        # 600 uA steps: every base current but the first is too wide for F4.1,
        # and the currents of the top two curves pass 1000 mA at some voltage.
        with Directory() as directory:
            table = make_table(directory, IBDelta="600.")
            # Drawn from the model of the parameter file that made it, the
            # picture misses no field of the table, and its curves are named
            # from the file.
            drawn = run(BJT_PLOT, directory)
            self.assertEqual((drawn.returncode, drawn.stderr), (0, b""))
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            self.assertEqual(sorted(picture.legend_labels(), key=lambda label: int(label.split()[0])),
                             ["%d%s" % (600 * n, UA) for n in range(7)])
            p = dict(DEFAULT_MODEL, IBDelta=600e-6)
            for n, path in enumerate(picture.curve_paths()):
                assert_on_model(self, picture, path, n * 600e-6, p)
            self.assertGreater(max(i for path in picture.curve_paths() for _, i in picture.curve_values(path)), 1000)
            # Without it the table alone is drawn, and what it leaves out is told.
            os.rename(directory.file("BJT_input_data.txt"), directory.file("parameters.txt"))
            done = run(BJT_PLOT, directory)
            os.rename(directory.file("parameters.txt"), directory.file("BJT_input_data.txt"))
            self.assertEqual(done.returncode, 0, done.stderr)
            records = table_records(table)
            stars = [n for n, r in enumerate(records[1:], start=2) if "*" in r]
            count = sum(f.startswith("*") for r in records[1:] for f in r.split(","))
            self.assertGreater(count, 0)
            self.assertEqual(done.stderr.decode(),
                             "bjt_plot: BJT_Transistor_vi.csv: warning: %d fields of asterisks, NaN or INF left out "
                             "of the curves (the first on line %d)\n" % (count, stars[0]))
            # The curves of 1800 uA and more are in saturation up to 20 V,
            # and lie on one line there, until their currents pass 1000 mA in
            # the knee rows beyond 20 V.
            self.assertEqual(picture.legend_labels()[-2:], ["600" + UA, "0" + UA])
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            _, curves = table_points(table)
            paths = {p.get("id"): p for p in picture.curve_paths()}
            for n, expected in enumerate(curves, start=1):
                assert_points_close(self, picture, picture.curve_values(paths["curve-%d" % n]), expected, n)

    def test_a_grid_finer_than_the_table_prints_draws_no_staircase(self):
        # The README's worked example: 0.05 V steps print as repeated tenths,
        # so the table's own points climb in steps; the model's line does not.
        parameters = {"beta": "100.", "NIBase": 11, "V_CEDelta": "0.05", "V_CEMax": "30."}
        with Directory() as directory:
            make_table(directory, **parameters)
            done = run(BJT_PLOT, directory)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            p = dict(DEFAULT_MODEL, beta=100.0)
            for n, path in enumerate(picture.curve_paths()):
                assert_on_model(self, picture, path, n * 1e-5, p)
            # A straight line from its knee to 30 V: two points.
            top = Picture.path_points(picture.curve_paths()[-1])
            self.assertEqual(len([x for x, _ in top if x > picture.x_of(knee_volts(11, p)) + 0.01]), 1)

    def test_table_without_curves_gives_an_empty_picture_and_says_so(self):
        with Directory() as directory:
            make_table(directory, NIBase=-1)
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"bjt_plot: BJT_Transistor_vi.csv: warning: the table has no point to draw\n")
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            self.assertEqual(picture.curve_paths(), [])
            self.assertEqual(picture.legend_labels(), [])

    def test_more_than_twenty_curves_each_get_a_line_of_their_own(self):
        with Directory() as directory:
            make_table(directory, NIBase=24, IBDelta="2.")
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            paths = picture.curve_paths()
            self.assertEqual(len(paths), 25)
            styles = {(p.get("stroke"), p.get("stroke-dasharray")) for p in paths}
            self.assertEqual(len(styles), 25)
            self.assertEqual(len(picture.legend_labels()), 25)

    def test_names_given_on_the_command_line_and_odd_characters_in_them(self):
        with Directory() as directory:
            table = make_table(directory)
            name = "Kennlinie a&b <c> \u00e4.csv"
            directory.write(name, table)
            done = run(BJT_PLOT, directory, [name, "picture.svg"])
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(name, Picture(directory.read("picture.svg")).title())
            self.assertNotIn("BJT_Transistor_vi.svg", directory.names())


def snapshot(directory):
    """Every name in the directory with the bytes of each file."""
    return {name: directory.read(name) if os.path.isfile(directory.file(name)) else None
            for name in directory.names()}


class BadInput(unittest.TestCase):
    """One line on standard error naming the file and the line, status 1,
    and the older picture left as it was."""

    OLD = b"<svg>an older picture</svg>\n"
    HEADER = "V_CE V, 0.0 uA,10.0 uA\r\n"

    def setUp(self):
        require_programs(self)

    def check(self, what, setup, args, message):
        with self.subTest(what), Directory() as directory:
            picture = args[1] if len(args) > 1 else "BJT_Transistor_vi.svg"
            # An older picture where the new one would go, when it can be there.
            if picture.endswith(".svg") and os.path.dirname(picture) == "":
                directory.write(picture, self.OLD)
            setup(directory)
            before = snapshot(directory)
            done = run(BJT_PLOT, directory, args)
            self.assertEqual(done.returncode, 1, what)
            self.assertEqual(done.stderr.decode(), "bjt_plot: " + message + "\n", what)
            self.assertEqual(done.stdout, b"", what)
            self.assertEqual(snapshot(directory), before, what)

    def test_each_fault_is_reported_and_no_picture_is_written(self):
        def table(text):
            return lambda d: d.write("BJT_Transistor_vi.csv", text)
        rows = self.HEADER + "0.0,0.0,0.0\r\n"
        cases = [
            ("no table", lambda d: None, [],
             "BJT_Transistor_vi.csv: cannot open: No such file or directory"),
            ("a directory", lambda d: os.mkdir(d.file("t.csv")), ["t.csv"], "t.csv:1: cannot read: Is a directory"),
            # Not opened, so the run never waits for a writer.
            ("a FIFO", lambda d: os.mkfifo(d.file("t.csv")), ["t.csv"],
             "t.csv: cannot read: not a regular file (a FIFO or a socket)"),
            ("empty", table(""), [], "BJT_Transistor_vi.csv:1: an empty file: not a curve table"),
            ("another table", table("Name,Value\r\nbeta,350\r\n"), [],
             'BJT_Transistor_vi.csv:1: not a curve table: the header does not begin with "V_CE V"'),
            ("another unit", table("V_CE V, 0.0 uA,10.0 mA\r\n"), [],
             'BJT_Transistor_vi.csv:1: not a curve table: header field 3 "10.0 mA" is not a base current in uA'),
            ("a field short", table(rows + "0.2,0.0,3.5\r\n0.3,0.0\r\n"), [],
             "BJT_Transistor_vi.csv:4: 2 fields where the header has 3"),
            ("a field over", table(rows + "0.2,0.0,3.5,7.0\r\n"), [],
             "BJT_Transistor_vi.csv:3: 4 fields where the header has 3"),
            ("a decimal comma", table(rows + "0.2,0.0,3.5\r\n0.3,0.0,3,5\r\n"), [],
             "BJT_Transistor_vi.csv:4: 4 fields where the header has 3"),
            ("a letter O", table(rows + "0.2,0.0,3.5\r\n0.5,0.O,3.5\r\n"), [],
             'BJT_Transistor_vi.csv:4: field 2 "0.O" is not a number'),
            ("binary", table("\x00\x01\x02\xff"), [],
             'BJT_Transistor_vi.csv:1: not a curve table: the header does not begin with "V_CE V"'),
            ("the table itself", table(rows), ["BJT_Transistor_vi.csv", "BJT_Transistor_vi.csv"],
             "BJT_Transistor_vi.csv: is the table itself; the picture needs another name"),
            ("the parameter file", lambda d: (d.write("BJT_Transistor_vi.csv", rows),
                                              d.write("BJT_input_data.txt", "parameters\r\n")),
             ["BJT_Transistor_vi.csv", "./BJT_input_data.txt"],
             "./BJT_input_data.txt: is the parameter file beside the table; the picture needs another name"),
            ("a link to the table", lambda d: (d.write("BJT_Transistor_vi.csv", rows),
                                               os.symlink("BJT_Transistor_vi.csv", d.file("link"))),
             ["BJT_Transistor_vi.csv", "link"], "link: is the table itself; the picture needs another name"),
            # Bytes a terminal would act on are shown escaped.
            ("an escape in the name", lambda d: None, ["no\x1b[7mSUCH.csv"],
             "no\\x1b[7mSUCH.csv: cannot open: No such file or directory"),
            ("no such directory", table(rows), ["BJT_Transistor_vi.csv", "missing/out.svg"],
             "missing/out.svg: cannot create a file beside it: No such file or directory"),
            ("a blank line amid the rows", table(rows + "\r\n0.2,0.0,3.5\r\n"), [],
             "BJT_Transistor_vi.csv:3: 1 field where the header has 3"),
            ("too many curves", table("V_CE V" + ",0.0 uA" * 32768 + "\r\n"), [],
             "BJT_Transistor_vi.csv:1: a header of 32768 curves: bjt_plot draws at most 32767 (the most bjt_vi "
             "writes)"),
        ]
        for what, setup, args, message in cases:
            self.check(what, setup, args, message)

    def test_every_wrong_argument_is_one_line_and_status_2(self):
        see = " (bjt_plot --help shows the usage)"
        load_line = "--load-line wants VCC,RC (the supply in V and the collector resistor in ohms, both above 0, " \
                    "e.g. 12,1000), not "
        cases = [
            (["-o", "x.svg"], 'unknown option "-o"'),
            (["--knee=1"], "--knee takes no value"),
            (["a.csv", "b.svg", "c"], "too many arguments"),
            ([""], "an empty name"),
            (["--vce-max"], "--vce-max needs a value"),
            (["--vce-max", "0"], '--vce-max wants a voltage in V above 0, not "0"'),
            (["--vce-max=abc"], '--vce-max wants a voltage in V above 0, not "abc"'),
            (["--ic-max", "-5"], '--ic-max wants a current in mA above 0, not "-5"'),
            (["--ic-max"], "--ic-max needs a value"),
            (["--load-line", "12"], load_line + '"12"'),
            (["--load-line=12,0"], load_line + '"12,0"'),
            (["--load-line", "12,1000", "BJT_Transistor_vi.csv", "-"],
             "--load-line prints its operating points on standard output, so the picture needs a file name"),
        ]
        for args, message in cases:
            with self.subTest(args=args), Directory() as directory:
                make_table(directory)
                directory.write("BJT_Transistor_vi.svg", self.OLD)
                before = snapshot(directory)
                done = run(BJT_PLOT, directory, args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.decode(), "bjt_plot: " + message + see + "\n")
                self.assertEqual(done.stdout, b"")
                self.assertEqual(snapshot(directory), before)

    def test_missing_table_leaves_no_file_at_all(self):
        with Directory() as directory:
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 1)
            self.assertEqual(directory.names(), [])


class LargeTable(unittest.TestCase):
    """Two million rows give a picture of at most about 1 MB. The table is
    made by a bjt_vi built for speed (BJT_VI_FAST) where there is one; the
    bjt_plot under test reads it."""

    ROWS = 2_000_000
    BOUND = 1_000_000

    def setUp(self):
        require_programs(self)

    def test_two_million_rows_give_a_small_picture(self):
        with Directory() as directory:
            start = time.monotonic()
            table = make_table(directory, program=BJT_VI_FAST, V_CEDelta="0.00001", V_CEMax="21.")
            made = time.monotonic() - start
            rows = table.count(b"\n") - 1
            self.assertGreaterEqual(rows, self.ROWS)
            start = time.monotonic()
            done = run(BJT_PLOT, directory)
            drawn = time.monotonic() - start
            self.assertEqual(done.returncode, 0, done.stderr)
            svg = directory.read("BJT_Transistor_vi.svg")
            print("\n%d rows, %d bytes of table made in %.1f s; picture of %d bytes drawn in %.1f s"
                  % (rows, len(table), made, len(svg), drawn))
            self.assertLessEqual(len(svg), self.BOUND)
            # Its parameter file made it: each curve is the model's, over the table's span.
            for n, path in enumerate(Picture(svg).curve_paths()):
                assert_on_model(self, Picture(svg), path, n * DEFAULT_MODEL["IBDelta"])
            # The table alone, from standard input.
            start = time.monotonic()
            svg = from_standard_input(directory)
            print("from the table alone in %.1f s" % (time.monotonic() - start))
            self.assertLessEqual(len(svg), self.BOUND)
            picture = Picture(svg)
            paths = picture.curve_paths()
            self.assertEqual(len(paths), 7)
            # The lowest voltage is the first row's (0 V), the highest the last's.
            first = [float(f) for f in table.split(b"\r\n", 2)[1].split(b",")]
            last = [float(f) for f in table.rstrip(b"\r\n").rsplit(b"\r\n", 1)[1].split(b",")]
            for curve, path in enumerate(paths, start=1):
                values = picture.curve_values(path)
                self.assertLessEqual(len(values), 4 * 720)
                assert_points_close(self, picture, [values[0], values[-1]],
                                    [(first[0], first[curve]), (last[0], last[curve])], path.get("id"))


class Names(unittest.TestCase):
    """Where the picture goes, standard input and output, --version, and
    what the base currents are called."""

    def setUp(self):
        require_programs(self)

    def test_a_named_table_gives_its_name_to_the_picture(self):
        with Directory() as directory:
            table = make_table(directory)
            os.mkdir(directory.file("runs"))
            directory.write("runs/t2.csv", table)
            directory.write("data", table)
            for args, picture in ((["runs/t2.csv"], "runs/t2.svg"), (["data"], "data.svg")):
                done = run(BJT_PLOT, directory, args)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(args[0], Picture(directory.read(picture)).title())
            self.assertNotIn("BJT_Transistor_vi.svg", directory.names())

    def test_standard_input_and_output(self):
        with Directory() as directory:
            table = make_table(directory)
            done = run(BJT_PLOT, directory)
            expected = directory.read("BJT_Transistor_vi.svg")
            os.remove(directory.file("BJT_Transistor_vi.svg"))
            with open(directory.file("BJT_Transistor_vi.csv"), "rb") as stdin:
                piped = subprocess.run([BJT_PLOT, "-"], cwd=directory.path, stdin=stdin, capture_output=True)
            self.assertEqual(piped.returncode, 0, piped.stderr)
            self.assertEqual(piped.stderr, b"")
            # The title names standard input, and no parameter file is looked for.
            picture = Picture(piped.stdout)
            self.assertIn("standard input", picture.title())
            self.assertEqual(len(picture.curve_paths()), 7)
            self.assertEqual(directory.names(), ["BJT_Transistor_vi.csv", "BJT_input_data.txt", "ReadMe2Use.txt"])
            to_stdout = run(BJT_PLOT, directory, ["BJT_Transistor_vi.csv", "-"])
            self.assertEqual(to_stdout.returncode, 0, to_stdout.stderr)
            self.assertEqual(to_stdout.stdout, expected)
            # A reader that goes away is a failed write, told once.
            reader = subprocess.Popen([BJT_PLOT, "BJT_Transistor_vi.csv", "-"], cwd=directory.path,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            reader.stdout.close()
            self.assertEqual(reader.wait(timeout=60), 1)
            self.assertEqual(reader.stderr.read(), b"bjt_plot: standard output: cannot write: Broken pipe\n")
            self.assertEqual(table, directory.read("BJT_Transistor_vi.csv"))

    def test_the_manual_names_every_option_of_the_usage(self):
        manual = os.environ.get("BJT_PLOT_MANUAL", "")
        if not manual:
            self.skipTest("BJT_PLOT_MANUAL is not set")
        with open(manual, encoding="utf-8") as f:
            page = f.read().replace("\\-", "-")
        with Directory() as empty:
            usage = run(BJT_PLOT, empty, ["--help"]).stdout.decode()
        options = sorted(set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", usage)))
        self.assertIn("--load-line", options)
        for option in options:
            self.assertIn(option, page)

    def test_version(self):
        with Directory() as empty:
            done = run(BJT_PLOT, empty, ["--version"])
            self.assertEqual(done.returncode, 0)
            self.assertRegex(done.stdout.decode(), r"^bjt_plot \d+\.\d+\.\d+\n$")
            self.assertEqual(empty.names(), [])

    def test_a_trailing_blank_line_is_no_error(self):
        with Directory() as directory:
            table = make_table(directory)
            directory.write("BJT_Transistor_vi.csv", table + b"\r\n")
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"")

    def test_base_currents_of_100_uA_and_more(self):
        # The header prints them as asterisks; the parameter file has them,
        # and without it the curve order does.
        with Directory() as directory:
            make_table(directory, NIBase=11)
            expected = ["%d%s" % (10 * n, UA) for n in range(11, -1, -1)]
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(Picture(directory.read("BJT_Transistor_vi.svg")).legend_labels(), expected)
            os.remove(directory.file("BJT_input_data.txt"))
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            # One form for all: "90 uA" beside "100 uA", not "90.0 uA".
            self.assertEqual(picture.legend_labels(), ["110" + UA, "100" + UA] +
                             ["%d%s" % (10 * n, UA) for n in range(9, -1, -1)])
            self.assertRaises(AssertionError, picture.by_id, "parameters")

    def test_a_linked_table_takes_the_parameter_file_of_its_own_directory(self):
        # t.csv is a link to sub/BJT_Transistor_vi.csv, made by a run in sub/.
        with Directory() as directory:
            make_table(directory)
            os.mkdir(directory.file("sub"))
            for name in ("BJT_Transistor_vi.csv", "BJT_input_data.txt", "ReadMe2Use.txt"):
                os.rename(directory.file(name), directory.file("sub/" + name))
            os.symlink("sub/BJT_Transistor_vi.csv", directory.file("t.csv"))
            parameters = directory.read("sub/BJT_input_data.txt")
            done = run(BJT_PLOT, directory, ["t.csv", "sub/BJT_input_data.txt"])
            self.assertEqual((done.returncode, done.stderr), (1, b"bjt_plot: sub/BJT_input_data.txt: is the parameter "
                                                                b"file beside the table; the picture needs another "
                                                                b"name\n"))
            self.assertEqual(directory.read("sub/BJT_input_data.txt"), parameters)
            done = run(BJT_PLOT, directory, ["t.csv"])
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertEqual(text_of(Picture(directory.read("t.svg")).by_id("parameters")),
                             "\u03b2 = 350, Rsat = 45 \u03a9, VA = 100 V, IC0 = 200 nA")

    def test_a_parameter_file_edited_since_is_not_taken(self):
        # Another step between base currents gives another header; another
        # gain (the subtitle would say 100 over curves of 350) the same
        # header, but other rows. Either way the table's points are drawn.
        edits = [
            (5, b"                      20.,IBDelta",
             b"its base currents are not the table's (edited since?); the picture shows no parameters"),
            (1, b"                     100.,beta",
             b"did not make this table (line 4, field 1 reads 0.2 where its parameters give V_CE 0.0; edited "
             b"since?): the picture is drawn from the table's points and shows no parameters"),
        ]
        for record, edited, warning in edits:
            with self.subTest(warning[:20]), Directory() as directory:
                table = make_table(directory)
                records = directory.read("BJT_input_data.txt").split(b"\r\n")
                records[record] = edited
                directory.write("BJT_input_data.txt", b"\r\n".join(records))
                done = run(BJT_PLOT, directory)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, b"bjt_plot: BJT_input_data.txt: warning: " + warning + b"\n")
                picture = Picture(directory.read("BJT_Transistor_vi.svg"))
                self.assertEqual(picture.legend_labels()[0], "60" + UA)
                self.assertRaises(AssertionError, picture.by_id, "parameters")
                labels, curves = table_points(table)
                for path, expected, label in zip(picture.curve_paths(), curves, labels):
                    assert_points_close(self, picture, picture.curve_values(path), expected, label)


# Each class of views makes its own table in its own directory, as
# DefaultTable does: the set-up is alike on purpose.
class Views(unittest.TestCase):
    """--vce-max, --ic-max and --knee on the default table, drawn from the
    table alone (its parameter file removed)."""

    @classmethod
    def setUpClass(cls):
        require_programs(cls)
        cls.directory = Directory()
        cls.table = make_table(cls.directory)
        os.remove(cls.directory.file("BJT_input_data.txt"))

    @classmethod
    def tearDownClass(cls):
        cls.directory.__exit__()

    def draw(self, *args):
        done = run(BJT_PLOT, self.directory, [*args, "BJT_Transistor_vi.csv", "view.svg"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return Picture(self.directory.read("view.svg"))

    def assert_inside(self, picture):
        for path in picture.curve_paths():
            for x, y in picture.path_points(path):
                self.assertTrue(80 - 0.01 <= x <= 800.01 and 64 - 0.01 <= y <= 544.01, (x, y))

    def test_axes_end_where_asked_and_the_lines_are_cut_there(self):
        picture = self.draw("--vce-max", "5", "--ic-max=12")
        self.assertEqual([v for _, v in picture.voltage_ticks][-1], 5.0)
        self.assertEqual(picture.voltage_ticks[-1][0], 800.0)
        self.assertEqual([v for _, v in picture.current_ticks][-1], 12.0)
        self.assert_inside(picture)
        _, curves = table_points(self.table)
        paths = picture.curve_paths()
        self.assertEqual(len(paths), 7)
        # The 30 uA curve (10.6 mA to 11.0 mA up to 5 V) is whole up to the edge,
        # through every table point below 5 V.
        values = picture.curve_values(paths[3])
        expected = [p for p in curves[3] if p[0] <= 5.0]
        assert_points_close(self, picture, values, expected, "30 uA")
        # The 40 uA curve leaves at the top, in the knee region.
        top = picture.path_points(paths[4])[-1]
        self.assertAlmostEqual(top[1], 64.0)

    def test_the_knee_view_shows_the_saturation_region_and_marks_the_knees(self):
        picture = self.draw("--knee")
        records = table_records(self.table)
        knees = [[float(f) for f in r.split(",")] for r in records[2:9]]
        last = max(k[0] for k in knees)
        # Twice the last knee (0.9 V as the table prints it), to a round tick.
        self.assertEqual(picture.voltage_ticks[-1][1], 1.8)
        self.assertAlmostEqual(last * 2, 1.8)
        self.assert_inside(picture)
        marks = [m for m in picture.root.iter(SVG + "circle") if m.get("class") == "knee"]
        self.assertEqual(len(marks), 7)
        for curve, (mark, knee) in enumerate(zip(marks, knees)):
            self.assertAlmostEqual(float(mark.get("cx")), picture.x_of(knee[0]), delta=0.01)
            self.assertAlmostEqual(float(mark.get("cy")), picture.y_of(knee[1 + curve]), delta=0.01)
            self.assertIn("knee of base current %d%s" % (10 * curve, UA), picture.hover(mark))
        # The curves in the view keep their points there: fine enough to see.
        _, curves = table_points(self.table)
        for path, expected in zip(picture.curve_paths(), curves):
            shown = [p for p in expected if p[0] <= 1.8]
            self.assertEqual(len(picture.curve_values(path)), len(shown) + 1)  # and the cut at the edge

    def test_an_explicit_axis_wins_over_the_knee_view(self):
        picture = self.draw("--knee", "--vce-max", "0.5")
        self.assertEqual(picture.voltage_ticks[-1][1], 0.5)
        self.assertEqual(len([m for m in picture.root.iter(SVG + "circle") if m.get("class") == "knee"]), 4)


class ModelViews(unittest.TestCase):
    """The default table with the parameter file that made it: the knees, a
    view cut at both axes and a load line, all from the model."""

    @classmethod
    def setUpClass(cls):
        require_programs(cls)
        cls.directory = Directory()
        make_table(cls.directory)

    @classmethod
    def tearDownClass(cls):
        cls.directory.__exit__()

    def draw(self, *args):
        done = run(BJT_PLOT, self.directory, [*args, "BJT_Transistor_vi.csv", "view.svg"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        return Picture(self.directory.read("view.svg")), done.stdout.decode()

    def test_the_knee_view_marks_the_knees_where_the_model_has_them(self):
        picture, _ = self.draw("--knee")
        # Twice the last knee, 0.945009 V, to the next round tick.
        self.assertEqual(picture.voltage_ticks[-1][1], 2.0)
        marks = [m for m in picture.root.iter(SVG + "circle") if m.get("class") == "knee"]
        self.assertEqual(len(marks), 7)
        for n, mark in enumerate(marks):
            volts = knee_volts(n)
            self.assertAlmostEqual(float(mark.get("cx")), picture.x_of(volts), delta=0.01)
            self.assertAlmostEqual(float(mark.get("cy")), picture.y_of(model_milliamperes(volts, n * 1e-5)),
                                   delta=0.01)
        for n, path in enumerate(picture.curve_paths()):
            assert_on_model(self, picture, path, n * 1e-5)

    def test_a_view_cut_at_both_axes(self):
        picture, _ = self.draw("--vce-max", "5", "--ic-max=12")
        self.assertEqual((picture.voltage_ticks[-1][1], picture.current_ticks[-1][1]), (5.0, 12.0))
        paths = picture.curve_paths()
        self.assertEqual(len(paths), 7)
        # The 30 uA curve (10.5 mA to 11.03 mA up to 5 V) runs to the right
        # edge; the 40 uA one leaves at the top, in saturation.
        for n in (3, 4):
            assert_on_model(self, picture, paths[n], n * 1e-5)
        self.assertEqual(picture.path_points(paths[3])[-1][0], 800.0)
        self.assertAlmostEqual(picture.path_points(paths[4])[-1][1], 64.0)

    def test_operating_points_meet_the_model_and_are_told_once_each(self):
        picture, printed = self.draw("--load-line", "12,1000")
        lines = printed.splitlines()
        self.assertEqual(lines[0], "I_B (uA),V_CE (V),I_C (mA)")
        self.assertEqual(len(lines), 1 + 7)
        points = []
        for n, line in enumerate(lines[1:]):
            base, volts, milliamperes = (float(f) for f in line.split(","))
            self.assertEqual(base, 10.0 * n)
            # On the curve and on the line I = (12 V - V) / 1 kOhm, to the six digits printed.
            self.assertAlmostEqual(milliamperes, model_milliamperes(volts, n * 1e-5), delta=2e-5 * max(1, milliamperes))
            self.assertAlmostEqual(milliamperes, 12.0 - volts, delta=2e-5 * 12)
            points.append((volts, milliamperes))
        # 40, 50 and 60 uA meet it at one point in saturation: one label for
        # the three, placed first.
        labels = [text_of(t) for t in picture.by_id("operating-point-labels").iter(SVG + "text")]
        expected = []
        for volts, milliamperes in points:
            label = "%.3g V, %.3g mA" % (volts, milliamperes)
            if label not in expected:
                expected.append(label)
        self.assertEqual(len(expected), 5)
        shared = "%.3g V, %.3g mA" % points[6]
        self.assertEqual(labels, [shared] + [label for label in expected if label != shared])


    def test_the_narrow_picture_draws_the_same_curves_and_points_with_the_legend_below(self):
        wide, printed = self.draw("--knee", "--load-line", "12,1000")
        narrow, printed_narrow = self.draw("--narrow", "--knee", "--load-line", "12,1000")
        self.assertEqual(printed_narrow, printed)
        self.assertEqual((narrow.root.get("width"), narrow.root.get("viewBox").split()[2]), ("400", "400"))
        self.assertEqual(narrow.title(), wide.title())
        self.assertEqual(text_of(narrow.by_id("parameters")), text_of(wide.by_id("parameters")))
        self.assertEqual(narrow.legend_labels(), wide.legend_labels())
        # Each curve on the model over the same span, its marks told alike.
        self.assertEqual([narrow.hover(p) for p in narrow.curve_paths()], [wide.hover(p) for p in wide.curve_paths()])
        for n, path in enumerate(narrow.curve_paths()):
            assert_on_model(self, narrow, path, n * DEFAULT_MODEL["IBDelta"])
            self.assertAlmostEqual(narrow.curve_values(path)[-1][0], wide.curve_values(wide.curve_paths()[n])[-1][0],
                                   delta=0.51 * narrow.resolution()[0])
        for group in ("knees", "operating-points"):
            self.assertEqual([narrow.hover(c) for c in narrow.by_id(group).iter(SVG + "circle")],
                             [wide.hover(c) for c in wide.by_id(group).iter(SVG + "circle")])
        # The legend and the captions below the plot, inside the picture.
        plot_bottom = max(y for y, _ in narrow.current_ticks)
        for group in ("legend", "captions"):
            for text in narrow.by_id(group).iter(SVG + "text"):
                self.assertGreater(float(text.get("y")), plot_bottom, text_of(text))
                self.assertLess(float(text.get("y")), float(narrow.root.get("height")), text_of(text))


def operating_points(table, supply, ohms):
    """Each curve's crossing with the load line, on the straight segments
    between its table points in increasing voltage."""
    labels, curves = table_points(table)
    found = []
    for label, points in zip(labels, curves):
        for (v0, i0), (v1, i1) in zip(points, points[1:]):
            f0 = i0 - (supply - v0) / ohms * 1000
            f1 = i1 - (supply - v1) / ohms * 1000
            if f0 <= 0 < f1:
                t = f0 / (f0 - f1)
                found.append((v0 + t * (v1 - v0), i0 + t * (i1 - i0)))
                break
    return found


class LoadLine(unittest.TestCase):
    def setUp(self):
        require_programs(self)

    def test_operating_points_on_the_picture_and_on_standard_output(self):
        # The table alone: its parameter file removed.
        with Directory() as directory:
            table = make_table(directory)
            os.remove(directory.file("BJT_input_data.txt"))
            done = run(BJT_PLOT, directory, ["--load-line", "12,1000"])
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"")
            lines = done.stdout.decode().splitlines()
            self.assertEqual(lines[0], "I_B (uA),V_CE (V),I_C (mA)")
            expected = operating_points(table, 12.0, 1000.0)
            self.assertEqual(len(lines), 1 + 7)
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            marks = [m for m in picture.root.iter(SVG + "circle") if m.get("class") == "operating-point"]
            self.assertEqual(len(marks), 7)
            for n, (line, (v, i), mark) in enumerate(zip(lines[1:], expected, marks)):
                base, volts, milliamperes = (float(f) for f in line.split(","))
                self.assertEqual(base, 10.0 * n)
                self.assertAlmostEqual(volts, v, delta=1e-5 * max(1, v))
                self.assertAlmostEqual(milliamperes, i, delta=1e-5 * max(1, i))
                # On the line: I = (12 V - V) / 1 kOhm.
                self.assertAlmostEqual(milliamperes, 12.0 - volts, delta=1e-4)
                self.assertAlmostEqual(float(mark.get("cx")), picture.x_of(v), delta=0.01)
                self.assertAlmostEqual(float(mark.get("cy")), picture.y_of(i), delta=0.01)
                self.assertIn("operating point of base current %d%s" % (10 * n, UA), picture.hover(mark))
            # The line itself, from (12 V, 0 mA) to (0 V, 12 mA).
            ends = Picture.path_points(picture.by_id("load-line"))
            self.assertEqual(ends, [(picture.x_of(0.0), picture.y_of(12.0)), (picture.x_of(12.0), picture.y_of(0.0))])
            self.assertEqual(text_of(picture.by_id("load-line-caption")), "VCC = 12 V, RC = 1 k\u03a9")

    def test_a_supply_beyond_the_table(self):
        # At 20 V the line is still at 4.5 mA, above the 0 and 10 uA curves:
        # they would meet it beyond the table's last voltage.
        with Directory() as directory:
            make_table(directory)
            done = run(BJT_PLOT, directory, ["--load-line", "30,2200"])
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"bjt_plot: BJT_Transistor_vi.csv: warning: 2 curves do not meet the load "
                                          b"line within the table\n")
            self.assertEqual([line.split(",")[0] for line in done.stdout.decode().splitlines()[1:]],
                             ["20", "30", "40", "50", "60"])


class ManyCurves(unittest.TestCase):
    """200 curves: labels at their ends, within the picture's width, each
    curve its own colour and its hover title."""

    def setUp(self):
        require_programs(self)

    def test_two_hundred_curves(self):
        with Directory() as directory:
            make_table(directory, IBDelta="1.", NIBase=199)
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            self.assertEqual(picture.root.get("width"), "960")
            paths = picture.curve_paths()
            self.assertEqual(len(paths), 200)
            self.assertEqual(len({p.get("stroke") for p in paths}), 200)
            self.assertEqual([picture.hover(p) for p in paths], ["base current %d%s" % (n, UA) for n in range(200)])
            labels = [t for t in picture.by_id("legend").iter(SVG + "text") if t.get("class") == "label"]
            self.assertEqual(text_of(labels[0]), "199" + UA)
            self.assertEqual(text_of(labels[-1]), "0" + UA)
            ys = [float(t.get("y")) for t in labels]
            self.assertTrue(all(b - a >= 13 for a, b in zip(ys, ys[1:])), ys)
            for label in labels:
                self.assertLessEqual(float(label.get("x")) + 8 * len(text_of(label)), 960)
                # Each label stands at its curve's right end, its sample line
                # in the curve's colour.
                n = int(text_of(label).split()[0])
                end = picture.path_points(paths[n])[-1]
                self.assertAlmostEqual(float(label.get("y")) - 4, end[1], delta=0.02)
                samples = [line for line in picture.by_id("legend").iter(SVG + "line")
                           if abs(float(line.get("y1")) - end[1]) < 0.02]
                self.assertEqual([line.get("stroke") for line in samples], [paths[n].get("stroke")])


    def test_five_hundred_curves_closer_than_the_table_shows(self):
        with Directory() as directory:
            make_table(directory, IBDelta="0.2", NIBase=499)
            done = run(BJT_PLOT, directory)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            self.assertEqual(text_of(picture.by_id("resolution-note")),
                             "Neighbouring curves lie 0.084 mA apart at 20 V, closer than the table's 0.1 mA shows: "
                             "drawn from the model")
            # The labels at the ends: the highest curve, then round base currents.
            labels = [text_of(t) for t in picture.by_id("legend").iter(SVG + "text") if t.get("class") == "label"]
            self.assertEqual(labels[0], "99.8" + UA)
            self.assertEqual(labels[1:], ["%.1f%s" % (5 * k, UA) for k in range(19, -1, -1)])
            alone = Picture(from_standard_input(directory))
            self.assertEqual(text_of(alone.by_id("resolution-note")),
                             "Neighbouring curves lie about 0.084 mA apart at 20 V, closer than the table's 0.1 mA "
                             "shows: their lines run together")
        with Directory() as directory:
            make_table(directory)
            run(BJT_PLOT, directory)
            self.assertRaises(AssertionError, Picture(directory.read("BJT_Transistor_vi.svg")).by_id,
                              "resolution-note")


class DocsPictures(unittest.TestCase):
    """The pictures the README shows are the ones the program makes now."""

    def test_each_committed_picture_is_current(self):
        require_programs(self)
        if not DOCS:
            self.skipTest("BJT_DOCS is not set")
        for name, (parameters, args) in DOCS_PICTURES.items():
            with self.subTest(name), Directory() as directory:
                make_table(directory, **parameters)
                done = run(BJT_PLOT, directory, args)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(DOCS, name), "rb") as f:
                    committed = f.read()
                self.assertTrue(committed == directory.read(name),
                                "docs/%s is stale: remake the pictures as the README says" % name)


def run_limited(program, directory, args, address_space):
    """The program under an address-space limit; (status, stderr, peak resident KiB)."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    child = subprocess.Popen([program, *args], cwd=directory.path, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit)
    stderr = child.stderr.read()
    child.stderr.close()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, stderr, usage.ru_maxrss


class Memory(unittest.TestCase):
    """Memory grows with the curves and is bounded: a table of more curves
    than bjt_vi writes is refused at once, and memory that runs out anywhere
    gives one line, status 1 and the older picture untouched. Run with the
    bjt_plot built without sanitizers (BJT_PLOT_FAST): a sanitized one
    cannot start under an address-space limit."""

    OLD = b"<svg>an older picture</svg>\n"

    def setUp(self):
        require_programs(self)
        if not BJT_PLOT_FAST:
            self.skipTest("BJT_PLOT_FAST is not set")

    @staticmethod
    def wide_table(curves, rows=3):
        header = "V_CE V" + ",%4.1f uA" % 0.0 * curves
        body = "".join("%.1f%s\r\n" % (v, ("," + "%.1f" % v) * curves) for v in range(rows))
        return (header + "\r\n" + body).encode()

    def test_a_table_of_more_curves_than_bjt_vi_writes_is_refused_at_once(self):
        with Directory() as directory:
            directory.write("wide.csv", self.wide_table(300_000, rows=2))
            directory.write("wide.svg", self.OLD)
            status, stderr, peak = run_limited(BJT_PLOT_FAST, directory, ["wide.csv"], 1 << 30)
            print("\n300000 curves: status %d, peak %d KiB" % (status, peak))
            self.assertEqual(status, 1)
            self.assertEqual(stderr, b"bjt_plot: wide.csv:1: a header of 300000 curves: bjt_plot draws at most 32767 "
                                     b"(the most bjt_vi writes)\n")
            self.assertEqual(directory.read("wide.svg"), self.OLD)
            self.assertLess(peak, 64 * 1024)

    def test_memory_running_out_anywhere_is_one_line_and_no_picture(self):
        with Directory() as directory:
            directory.write("wide.csv", self.wide_table(32767, rows=40))
            directory.write("wide.svg", self.OLD)
            status, stderr, peak = run_limited(BJT_PLOT_FAST, directory, ["wide.csv"], 1 << 34)
            self.assertEqual(status, 0, stderr)
            whole = directory.read("wide.svg")
            ET.fromstring(whole)
            print("\n32767 curves of 40 rows: peak %d KiB, picture of %d bytes" % (peak, len(whole)))
            self.assertLess(peak, 200 * 1024)
            refused = 0
            for megabytes in range(8, 240, 8):
                directory.write("wide.svg", self.OLD)
                status, stderr, _ = run_limited(BJT_PLOT_FAST, directory, ["wide.csv"], megabytes << 20)
                with self.subTest(megabytes=megabytes):
                    self.assertIn(status, (0, 1), stderr)
                    self.assertEqual(sorted(directory.names()), ["wide.csv", "wide.svg"])
                    if status == 1:
                        refused += 1
                        self.assertEqual(stderr, b"bjt_plot: wide.csv: out of memory for its 32767 curves; no picture "
                                                 b"was written\n")
                        self.assertEqual(directory.read("wide.svg"), self.OLD)
                    else:
                        self.assertEqual(stderr, b"")
                        self.assertEqual(directory.read("wide.svg"), whole)
            print("of %d address-space limits from 8 MiB, %d ran out of memory" % (len(range(8, 240, 8)), refused))
            self.assertGreater(refused, 0)


class Targets(unittest.TestCase):
    """The picture's name followed where it leads: a device or a FIFO is
    written as it is, a symbolic link's target is replaced and the link
    stays, a hard link keeps the old picture, permission bits stay."""

    def setUp(self):
        require_programs(self)

    def expected_picture(self, directory):
        done = run(BJT_PLOT, directory, ["BJT_Transistor_vi.csv", "expected.svg"])
        self.assertEqual(done.returncode, 0, done.stderr)
        picture = directory.read("expected.svg")
        os.remove(directory.file("expected.svg"))
        return picture

    def assert_no_hidden_file(self, directory):
        self.assertEqual([n for n in directory.names() if ".incomplete-" in n], [])

    def test_a_character_device_is_written_as_it_is(self):
        with Directory() as directory:
            make_table(directory)
            if os.geteuid() == 0:
                # A null device of its own, so that a fault cannot break the machine's.
                os.mknod(directory.file("null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
                target = "null"
            else:
                print("\nnot root: no device of its own can be made; /dev/null itself is the target")
                target = "/dev/null"
            done = run(BJT_PLOT, directory, ["BJT_Transistor_vi.csv", target])
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"")
            self.assertTrue(stat.S_ISCHR(os.stat(directory.file(target)).st_mode))
            self.assert_no_hidden_file(directory)

    def test_a_fifo_gives_its_reader_the_whole_picture(self):
        with Directory() as directory:
            make_table(directory)
            expected = self.expected_picture(directory)
            os.mkfifo(directory.file("out.svg"))
            got = []
            reader = threading.Thread(target=lambda: got.append(directory.read("out.svg")))
            reader.start()
            done = run(BJT_PLOT, directory, ["BJT_Transistor_vi.csv", "out.svg"], timeout=120)
            if reader.is_alive():  # the program never opened it: let the reader go
                with open(directory.file("out.svg"), "wb"):
                    pass
            reader.join()
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(got[0], expected)
            self.assertTrue(stat.S_ISFIFO(os.stat(directory.file("out.svg")).st_mode))
            self.assert_no_hidden_file(directory)

    def test_a_symbolic_link_has_its_target_replaced_and_stays_a_link(self):
        with Directory() as directory:
            make_table(directory)
            expected = self.expected_picture(directory)
            os.mkdir(directory.file("pictures"))
            directory.write("pictures/curves.svg", b"<svg>old</svg>")
            os.symlink("pictures/curves.svg", directory.file("link.svg"))
            os.symlink("pictures/new.svg", directory.file("dangling.svg"))  # leads to no file yet
            for name, target in (("link.svg", "pictures/curves.svg"), ("dangling.svg", "pictures/new.svg")):
                done = run(BJT_PLOT, directory, ["BJT_Transistor_vi.csv", name])
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(os.path.islink(directory.file(name)))
                self.assertEqual(directory.read(target), expected)
            self.assert_no_hidden_file(directory)
            self.assertEqual(sorted(os.listdir(directory.file("pictures"))), ["curves.svg", "new.svg"])

    def test_a_hard_link_keeps_the_old_picture_and_the_bits_stay(self):
        with Directory() as directory:
            make_table(directory)
            expected = self.expected_picture(directory)
            directory.write("BJT_Transistor_vi.svg", b"<svg>old</svg>")
            os.chmod(directory.file("BJT_Transistor_vi.svg"), 0o640)
            os.link(directory.file("BJT_Transistor_vi.svg"), directory.file("other_name.svg"))
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(directory.read("BJT_Transistor_vi.svg"), expected)
            self.assertEqual(stat.S_IMODE(os.stat(directory.file("BJT_Transistor_vi.svg")).st_mode), 0o640)
            # The other name is the old file itself: the picture is a new file.
            self.assertEqual(directory.read("other_name.svg"), b"<svg>old</svg>")

    def test_a_hidden_file_left_by_a_run_that_no_longer_runs_is_removed(self):
        with Directory() as directory:
            make_table(directory)
            stale = ".BJT_Transistor_vi.svg.incomplete-%d" % dead_process()
            directory.write(stale, b"<svg>half")
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn(stale, directory.names())


def dead_process():
    """The number of a process that has ended."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


class Interrupts(unittest.TestCase):
    """SIGINT, SIGTERM and SIGHUP while the picture is written: the hidden
    file is removed, the older picture stays, and the run ends by the signal
    (a shell shows 128 + its number)."""

    OLD = b"<svg>an older picture</svg>\n"

    def setUp(self):
        require_programs(self)

    def test_an_interrupted_run_leaves_the_older_picture_and_no_hidden_file(self):
        with Directory() as directory:
            # Enough curves that writing the picture takes a while.
            directory.write("wide.csv", Memory.wide_table(32767, rows=40))
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                with self.subTest(signal=sig.name):
                    directory.write("wide.svg", self.OLD)
                    child = subprocess.Popen([BJT_PLOT, "wide.csv"], cwd=directory.path, stdin=subprocess.DEVNULL,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    hidden = []
                    while child.poll() is None and not hidden:
                        hidden = [n for n in directory.names() if ".incomplete-" in n]
                        time.sleep(0.002)
                    self.assertTrue(hidden, "the picture was written before its hidden file was seen")
                    child.send_signal(sig)
                    child.wait(timeout=120)
                    stderr = child.stderr.read()
                    child.stderr.close()
                    self.assertEqual(child.returncode, -sig, stderr)
                    self.assertEqual(directory.names(), ["wide.csv", "wide.svg"])
                    self.assertEqual(directory.read("wide.svg"), self.OLD)


if __name__ == "__main__":
    unittest.main()
