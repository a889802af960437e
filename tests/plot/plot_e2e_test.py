"""bjt_plot end to end: the real programs in fresh directories."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_support import (BJT_PLOT, BJT_VI, BJT_VI_FAST, DOCS_SVG, SVG, Directory, Picture,  # noqa: E402
                          make_table, require_programs, run, table_points, table_records)

def assert_points_close(test, picture, got, expected, what):
    """Equal to within the rounding of coordinates to 1/100 pixel."""
    volts, milliamperes = picture.resolution()
    test.assertEqual(len(got), len(expected), what)
    for (v, i), (ev, ei) in zip(got, expected):
        test.assertAlmostEqual(v, ev, delta=0.51 * volts, msg=what)
        test.assertAlmostEqual(i, ei, delta=0.51 * milliamperes, msg=what)


class DefaultTable(unittest.TestCase):
    """In an empty directory, bjt_vi and then bjt_plot with no argument."""

    @classmethod
    def setUpClass(cls):
        require_programs(cls)
        cls.directory = Directory()
        cls.table = make_table(cls.directory)
        cls.plot = run(BJT_PLOT, cls.directory)
        cls.svg = cls.directory.read("BJT_Transistor_vi.svg") if cls.plot.returncode == 0 else b""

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

    def test_seven_curves_through_the_table_points_in_increasing_voltage(self):
        picture = Picture(self.svg)
        labels, curves = table_points(self.table)
        paths = picture.curve_paths()
        self.assertEqual(len(paths), 7)
        for path, expected, label in zip(paths, curves, labels):
            assert_points_close(self, picture, picture.curve_values(path), expected, label)

    def test_legend_title_and_axes_name_what_is_shown(self):
        picture = Picture(self.svg)
        self.assertEqual(picture.legend_labels(), ["0.0 uA", "10.0 uA", "20.0 uA", "30.0 uA", "40.0 uA",
                                                   "50.0 uA", "60.0 uA"])
        self.assertIn("BJT_Transistor_vi.csv", picture.title())
        self.assertEqual(picture.by_id("voltage-title").text, "V_CE (V)")
        self.assertEqual(picture.by_id("current-title").text, "I_C (mA)")
        self.assertEqual([v for _, v in picture.voltage_ticks], [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20])
        self.assertEqual([v for _, v in picture.current_ticks], [0, 5, 10, 15, 20, 25, 30])
        colours = [p.get("stroke") for p in picture.curve_paths()]
        self.assertEqual(len(set(colours)), 7)

    def test_committed_picture_is_the_one_the_program_makes(self):
        if not DOCS_SVG:
            self.skipTest("BJT_DOCS_SVG is not set")
        with open(DOCS_SVG, "rb") as f:
            committed = f.read()
        self.assertTrue(committed == self.svg, "docs/BJT_Transistor_vi.svg is stale: remake it as the README says")

    def test_help_names_the_defaults(self):
        with Directory() as empty:
            shown = run(BJT_PLOT, empty, ["--help"])
            self.assertEqual(shown.returncode, 0)
            self.assertIn(b"bjt_plot [TABLE.csv [OUT.svg]]", shown.stdout)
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
            done = run(BJT_PLOT, directory)
            self.assertEqual(done.returncode, 0, done.stderr)
            records = table_records(table)
            stars = [n for n, r in enumerate(records[1:], start=2) if "*" in r]
            count = sum(f.startswith("*") for r in records[1:] for f in r.split(","))
            self.assertGreater(count, 0)
            self.assertEqual(done.stderr.decode(),
                             "bjt_plot: BJT_Transistor_vi.csv: warning: %d fields of asterisks, NaN or INF left out "
                             "of the curves (the first on line %d)\n" % (count, stars[0]))
            picture = Picture(directory.read("BJT_Transistor_vi.svg"))
            self.assertEqual(picture.legend_labels(), ["0.0 uA"] + ["curve %d" % n for n in range(2, 8)])
            _, curves = table_points(table)
            paths = {p.get("id"): p for p in picture.curve_paths()}
            for n, expected in enumerate(curves, start=1):
                assert_points_close(self, picture, picture.curve_values(paths["curve-%d" % n]), expected, n)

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
            ("no such directory", table(rows), ["BJT_Transistor_vi.csv", "missing/out.svg"],
             "missing/out.svg: cannot create a file beside it: No such file or directory"),
            ("unknown option", table(rows), ["-o", "x.svg"],
             "unknown option -o (bjt_plot --help shows the usage)"),
            ("too many names", table(rows), ["a.csv", "b.svg", "c"],
             "too many arguments (bjt_plot --help shows the usage)"),
        ]
        for what, setup, args, message in cases:
            self.check(what, setup, args, message)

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


if __name__ == "__main__":
    unittest.main()
