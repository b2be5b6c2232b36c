#!/bin/sh
# Runs every benchmark (5 repetitions, wall time) and prints one line per comparison:
#   <name> <our time / their time>      lower is better
# and the print throughputs in labels per second on one core.
# Usage: bench/run.sh [build dir configured with -DQVR_BENCH=ON]   (default: build)
set -eu
BUILD=${1:-build}
BIN="$BUILD/bench"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# A wide and sparse sheet (241 rows, one value each in column XFD, about 7 KB): the time to
# read it, the maximum resident memory of a process that reads only that sheet (goal: at most
# 50 MB), and the time against the same values in column A.
if [ ! -x "$BIN/bench_wide_sheet" ]; then
    echo "missing $BIN/bench_wide_sheet (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
for sheet in Wide Narrow; do
    "$BIN/bench_wide_sheet" --benchmark_filter="BM_Read${sheet}Sheet" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_out="$OUT/$sheet.json" \
        --benchmark_out_format=json >/dev/null 2>&1
done
python3 - "$OUT" <<'PY'
import json, os, sys

def median(name):
    for b in json.load(open(os.path.join(sys.argv[1], name + ".json")))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
            return ms, b
    return None, None

wide, run = median("Wide")
narrow, _ = median("Narrow")
if wide is None or narrow is None:
    print("wide-sheet-xlsx missing")
else:
    print("wide-sheet-xlsx-241-rows-to-XFD (%d bytes) %.2f ms, max RSS %.1f MB (goal <= 50), "
          "wide/narrow %.2f" % (run["file_bytes"], wide, run["max_rss_kb"] / 1024, wide / narrow))
PY
# Large workbooks: a dense sheet at the value cap (4 million values, .xls and .xlsx), read in a
# process that reads only that sheet: time and maximum resident memory (goals: at most 300 MB
# and 1.1 GB); and a style sheet of 100,000, 200,000 (527 KB) and 400,000 styles: the time for
# twice the styles against the time (goal: about 2, linear).
if [ ! -x "$BIN/bench_sheet_reading" ]; then
    echo "missing $BIN/bench_sheet_reading (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
"$BIN/bench_sheet_reading" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/sheet-reading.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$OUT/sheet-reading.json" <<'PY'
import json, sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        b["ms"] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
        runs[b["run_name"]] = b
xls, xlsx = runs.get("BM_ReadDenseSheet/0"), runs.get("BM_ReadDenseSheet/1")
if xls and xlsx:
    print("dense-sheet-4m-values .xls %d values %.0f ms, max RSS %.0f MB (goal <= 300); "
          ".xlsx %d values %.0f ms, max RSS %.0f MB (goal <= 1100)"
          % (xls["values"], xls["ms"], xls["max_rss_kb"] / 1024,
             xlsx["values"], xlsx["ms"], xlsx["max_rss_kb"] / 1024))
else:
    print("dense-sheet-4m-values missing")
styles = [runs.get("BM_ReadStyles/%d" % n) for n in (100000, 200000, 400000)]
if all(styles):
    print("xlsx-styles 100k (%d bytes) %.0f ms, 200k (%d bytes) %.0f ms, 400k %.0f ms; "
          "400k/200k %.2f (goal about 2)"
          % (styles[0]["file_bytes"], styles[0]["ms"], styles[1]["file_bytes"], styles[1]["ms"],
             styles[2]["ms"], styles[2]["ms"] / styles[1]["ms"]))
else:
    print("xlsx-styles missing")
PY
for name in bench_pdf417 bench_datamatrix bench_render bench_qr bench_linear bench_zpl bench_raster; do
    if [ ! -x "$BIN/$name" ]; then
        echo "missing $BIN/$name (configure with -DQVR_BENCH=ON and build it)" >&2
        exit 1
    fi
    "$BIN/$name" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$OUT/$name.json" --benchmark_out_format=json >/dev/null 2>&1
done
python3 - "$OUT" <<'PY'
import json, os, sys

median = {}
cpu = {}
for file in sorted(os.listdir(sys.argv[1])):
    with open(os.path.join(sys.argv[1], file)) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
                key = (file[:-5], b["run_name"].split("/")[0])
                median[key] = ns
                cpu[key] = ns * b["cpu_time"] / b["real_time"] if b["real_time"] else ns

def t(program, name):
    return median[("bench_" + program, name)]

ratios = [
    ("pdf417/zint", "pdf417", "BM_Pdf417_Ours", "BM_Pdf417_Zint"),
    ("pdf417/zxing-writer", "pdf417", "BM_Pdf417_Ours", "BM_Pdf417_ZxingWriter"),
    ("datamatrix-ascii/zint", "datamatrix", "BM_Ours_AsciiModes", "BM_Zint"),
    ("datamatrix-ascii/zxing-writer", "datamatrix", "BM_Ours_AsciiModes", "BM_ZxingWriter"),
    ("datamatrix-planned/zint", "datamatrix", "BM_Ours_Planned", "BM_Zint"),
    ("datamatrix-planned/zxing-writer", "datamatrix", "BM_Ours_Planned", "BM_ZxingWriter"),
    ("code128-render/zint", "render", "BM_Code128_Ours", "BM_Code128_Zint"),
    ("code128-render-text/zint", "render", "BM_Code128Text_Ours", "BM_Code128Text_Zint"),
    ("code128-render-counter/zint", "render", "BM_Code128Counter_Ours", "BM_Code128Counter_Zint"),
    ("qr-render/zint", "render", "BM_QrCode_Ours", "BM_QrCode_Zint"),
    ("qr-encode/zint", "qr", "BM_QrEncoder", "BM_Zint"),
    ("qr-encode/zxing-writer", "qr", "BM_QrEncoder", "BM_ZxingWriter"),
    ("code128-encode/zint", "linear", "BM_Code128_Ours", "BM_Code128_Zint"),
    ("ean13-encode/zint", "linear", "BM_EAN13_Ours", "BM_EAN13_Zint"),
    ("full-label-zpl/png-save", "raster", "BM_FullLabelZpl", "BM_PngSaveRendered"),
    # The whole label against the PNG save of its one-bit bitmap (goal: at most 0.65).
    ("full-label-zpl/png-save-mono", "raster", "BM_FullLabelZpl", "BM_PngSaveMono"),
]
for label, program, ours, theirs in ratios:
    try:
        print("%s %.2f" % (label, t(program, ours) / t(program, theirs)))
    except KeyError as missing:
        print("%s missing %s" % (label, missing))
for label, program, name, per_run in [
    ("reference-label-bound-texts", "zpl", "BM_PrintLabels", 1000),
    ("reference-label-unbound-texts", "zpl", "BM_PrintLabelsUnboundTexts", 1000),
    ("reference-label-without-texts", "zpl", "BM_PrintLabelsWithoutTexts", 1000),
    ("full-label-100x150-zpl", "raster", "BM_FullLabelZpl", 1),
    ("full-label-100x150-pcx", "raster", "BM_FullLabelPcx", 1),
]:
    # Wall time, and CPU time: on a loaded machine the latter is what one core does.
    print("%s %.0f labels/s wall, %.0f labels/s per core (CPU time)"
          % (label, per_run * 1e9 / t(program, name),
             per_run * 1e9 / cpu[("bench_" + program, name)]))
PY

# Bold against regular for 40 characters in 宋体 (no bold style there, so emboldened) and in Arial
# (the characters from a fallback face without a bold, emboldened too): word art and a plain
# text, painted on the canvas frame after frame of a drag, and printed to ZPL label after label
# (goal: at most 2). Then an underlined word art's outline with thousands of tabs,
# against fewer tabs and against as many spaces.
if [ ! -x "$BIN/bench_bold_text" ]; then
    echo "missing $BIN/bench_bold_text (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
"$BIN/bench_bold_text" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/bold.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$OUT/bold.json" <<'PY'
import json, sys

median = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
          if b.get("aggregate_name") == "median"}

def ratio(name, face):
    regular, bold = median.get("%s/%d" % (name, 2 * face)), median.get("%s/%d" % (name, 2 * face + 1))
    return "%.2f" % (bold / regular) if regular and bold else "missing"

# Arial: its bold face leaves the Chinese characters to a fallback face without a bold.
for face, name in [(0, "songti"), (1, "arial")]:
    for label, kind in [("bold-word-art-40-" + name, "WordArt"), ("bold-text-40-" + name, "Text")]:
        print("%s bold/regular: canvas drag %s, labels printed %s (goal <= 2)"
              % (label, ratio("BM_%sDrag" % kind, face), ratio("BM_%sPrint" % kind, face)))

def share(a, b):
    return "%.2f" % (median[a] / median[b]) if median.get(a) and median.get(b) else "missing"

print("word-art-tabs underlined outline: 10000/1000 tabs %s (in proportion: about 10), "
      "10000 tabs/10000 spaces %s"
      % (share("BM_WordArtTabs/10000", "BM_WordArtTabs/1000"),
         share("BM_WordArtTabs/10000", "BM_WordArtSpaces/10000")))
PY

# A run of 100 labels holding one 8000 x 8000 picture against the same run with the same drawing
# at 1000 x 1000, printed to ZPL and rendered as pages (goal: at most 2); and the same ratio for
# the 100 labels after a first one, which shows that a run decodes its picture once (about 1).
if [ ! -x "$BIN/bench_picture_run" ]; then
    echo "missing $BIN/bench_picture_run (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
"$BIN/bench_picture_run" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/picture-run.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$OUT/picture-run.json" <<'PY'
import json, re, sys

median = {re.sub(r"/iterations:[0-9]+", "", b["run_name"]):
          b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
          for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
for label, run in [("picture-run-100-labels-zpl", "BM_PictureRunZpl"),
                   ("picture-run-100-labels-page", "BM_PictureRunPage")]:
    times = [median.get("%s/%d/%d" % (run, side, after)) for side in (8000, 1000) for after in (0, 1)]
    if all(times):
        large, large_after, small, small_after = times
        print("%s 8000/1000 px %.2f (goal <= 2; %.0f ms against %.0f ms), after the first label "
              "%.2f (%.0f ms against %.0f ms)"
              % (label, large / small, large, small, large_after / small_after, large_after,
                 small_after))
    else:
        print("%s missing" % label)
PY

# The designer against the print context: the print loop, opening the quick-print dialog and
# the canvas repaint (3 repetitions; the print loop runs once: every label is logged with a
# synced commit, so one run takes about a minute).
if [ ! -x "$BIN/bench_designer" ]; then
    echo "missing $BIN/bench_designer (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
"$BIN/bench_designer" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/designer.out" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$OUT/designer.out" <<'PY'
import json, re, sys

median = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = re.sub(r"/repeats:[0-9]+", "", b["run_name"])
    # A benchmark run once has no aggregates: its one run stands for the median.
    if b.get("aggregate_name") == "median" or b.get("run_type") == "iteration":
        median.setdefault(name, b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]])
for label, ours, theirs in [
    ("print-loop-10000/context", "BM_PrintLoop/10000/iterations:1", "BM_ContextAlone/10000/iterations:1"),
    ("quick-print-open-100000/100", "BM_OpenQuickPrint/100000", "BM_OpenQuickPrint/100"),
    ("canvas-repaint-1000/page-render", "BM_CanvasRepaint", "BM_PageRender"),
    ("print-loop-own-300/context-paced", "BM_PrintLoopOwn/300/iterations:1/manual_time",
     "BM_ContextPaced/300/iterations:1/manual_time"),
]:
    if ours in median and theirs in median:
        print("%s %.2f" % (label, median[ours] / median[theirs]))
    else:
        print("%s missing" % label)
if "BM_PrintLogWrite/1000" in median:
    print("print-log-write %.3f ms/label" % (median["BM_PrintLogWrite/1000"] / 1000 / 1e6))
else:
    print("print-log-write missing")
PY

# Settings files: a 1,000-row query scheme from a 64 KB solution file (and from a file holding
# all its 7,000 keys) against reading that file once (goal: at most 3).
if [ ! -x "$BIN/bench_settings" ]; then
    echo "missing $BIN/bench_settings (configure with -DQVR_BENCH=ON and build it)" >&2
    exit 1
fi
"$BIN/bench_settings" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/settings.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$OUT/settings.json" <<'PY'
import json, sys

median = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
          if b.get("aggregate_name") == "median"}
for label, arg in [("scheme-1000-rows-64k/file-read-once", 0),
                   ("scheme-1000-rows-7000-keys/file-read-once", 1)]:
    ours, once = median.get("BM_ReadScheme1000/%d" % arg), median.get("BM_ReadFileOnce/%d" % arg)
    if ours and once:
        print("%s %.2f (goal <= 3)" % (label, ours / once))
    else:
        print("%s missing" % label)
PY
