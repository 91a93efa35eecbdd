#!/bin/sh
# Builds a Release of the benchmarks and zatrax-script in its own build folder, runs
# every benchmark on 1,000,000 records and zatrax-script end to end for each report on
# the same folder, and prints one table: each figure beside `cat` of the same files
# into /dev/null, run as a process and timed the same way in the same run, and the
# ratio, by wall clock and by processor time (user + system). Each script run's report
# text must be the same as the first run's, which must hold the report's heading; the
# run stops at the first that differs.
#
#   bench/compare.sh                 build folder: build-compare
#   ZATRAX_COMPARE_BUILD=dir bench/compare.sh
#   ZATRAX_COMPARE_RUNS=n            process runs per figure (median; 5)
#   ZATRAX_COMPARE_OUT=dir           keeps each report's transcript there
#   ZATRAX_COMPARE_EXPECT=dir        each report's text must be that of the transcript
#                                    of the same name there (kept by an earlier run)
#   ZATRAX_COMPARE_SCRIPTS_ONLY=1    only the zatrax-script runs (the folder generated)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZATRAX_COMPARE_BUILD:-$root/build-compare}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZATRAX_WITH_QT=OFF \
  -DZATRAX_WITH_TESTS=OFF -DZATRAX_WITH_BENCH=ON >/dev/null
cmake --build "$build" --target engine_bench entry_bench reports_bench statement_bench check_bench ispoln_bench \
  find_bench journal_bench zatrax-script zatrax-server server_save_bench zatrax-sample >/dev/null
export ZATRAX_BENCH_CACHE="${ZATRAX_BENCH_CACHE:-$build/bench-data}"

exec python3 - "$build" "$root" <<'EOF'
import json, os, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
runs = int(os.environ.get("ZATRAX_COMPARE_RUNS", "5"))
keep = os.environ.get("ZATRAX_COMPARE_OUT")
expect = os.environ.get("ZATRAX_COMPARE_EXPECT")
scripts_only = os.environ.get("ZATRAX_COMPARE_SCRIPTS_ONLY") == "1"
bench = os.path.join(build, "bench")


def timed(argv, cwd=None, stdout=subprocess.DEVNULL):
    """Wall-clock and processor milliseconds (user + system) of one process."""
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = (time.perf_counter() - t0) * 1e3
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({p.returncode}): {err}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss / 1024


def report_text(transcript):
    """The text of the report a script's transcript shows; exits when it shows an error."""
    shown = []
    for line in transcript.splitlines():
        call = json.loads(line)
        if call.get("call") == "ERRORBOX":
            sys.exit(f"the report ended with an error: {call.get('lines')}")
        if call.get("call") in ("TXTVIEW", "TEXTEDIT", "EDITOR"):
            shown.append(call.get("text", ""))
    return "\n".join(shown)


def median_of(argv, cwd=None, text=None):
    """Medians of wall ms, processor ms and peak resident MB over the runs. With text,
    argv is a script and each run's report text must be that one, byte for byte."""
    def run():
        if text is None:
            return timed(argv, cwd)
        with tempfile.TemporaryFile() as out:
            got = timed(argv, cwd, stdout=out)
            out.seek(0)
            if report_text(out.read().decode("utf-8")) != text:
                sys.exit(f"{' '.join(argv)}: a run's report text differs from the first run's")
        return got
    run()  # warm
    got = [run() for _ in range(runs)]
    return tuple(statistics.median(g[i] for g in got) for i in range(3))


def cat(files):
    return median_of(["cat", *files])[:2]


def benchmarks(program, pattern):
    """Median wall ms, processor ms and peak MB of each benchmark matching pattern."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(bench, program), f"--benchmark_filter={pattern}",
                        "--benchmark_repetitions=3", "--benchmark_min_time=0.5",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL)
        data = json.load(open(out.name))
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/")[0].removeprefix("BM_")
        rows[name] = (b["real_time"], b["cpu_ms"], b.get("peak_mb", 0))
    return rows


# Benchmarks that read FACT.DB and LIMIT.DB are set beside cat of both.
both_tables = ("statement_bench", "check_bench", "ispoln_bench")
def large_folder():
    cache = os.environ["ZATRAX_BENCH_CACHE"]
    found = [os.path.join(cache, d) for d in sorted(os.listdir(cache))
             if d.startswith("large-1000000-") and ".tmp" not in d]
    if not found:
        sys.exit(f"no folder of 1,000,000 records in {cache}: run the benchmarks once")
    return found[0]


# The benchmarks generate the large folders on their first run.
results = []
folder = None
for program, pattern in [("engine_bench", "(ScanGroupedSum|SortTo|PlainCopyToNewFile|DeleteMatchingAndPack)/1000000"),
                         ("entry_bench", "EntryClosing/1000000"),
                         ("find_bench", "(Find|Filter).*/1000000"),
                         ("reports_bench", "/1000000"),
                         ("statement_bench", "/1000000"),
                         ("check_bench", "/1000000"),
                         ("ispoln_bench", "/1000000"),
                         ("journal_bench", "(EntryClosing|ArchiveMove)/1000000/1")][:0 if scripts_only else None]:
    rows = benchmarks(program, pattern)
    if folder is None:
        folder = large_folder()
    db = os.path.join(folder, "DB")
    files = [os.path.join(db, "FACT.DB")] + ([os.path.join(db, "LIMIT.DB")] if program in both_tables else [])
    base = cat(files)
    for name, (wall, cpu, peak) in rows.items():
        results.append((f"{program.removesuffix('_bench')}: {name}", wall, cpu, peak, base, files))

# The change journal's window on 200,000 entries, set beside cat of the journal.
if not scripts_only:
    rows = benchmarks("journal_bench", "JournalWindowOpens|JournalFilter")
    journal_file = os.path.join(os.environ["ZATRAX_BENCH_CACHE"], "journal-200000", "IZMEN.DB")
    base = cat([journal_file])
    for name, (wall, cpu, peak) in rows.items():
        results.append((f"journal: {name}", wall, cpu, peak, base, [journal_file]))
else:
    folder = large_folder()

# zatrax-script end to end: a whole year, every source, institution, journal and КБК.
menus = {"PRINT_FACTRMO": 3, "PRINT_ISPOLN": 3}
# What each report's text must hold: its heading, and the year asked for.
headings = {"PRINT_FACTR": "ФАКТИЧЕСКИЕ РАСХОДЫ", "PRINT_FACTRI": "ФАКТИЧЕСКИЕ РАСХОДЫ",
            "PRINT_FACTRMO": "ФАКТИЧЕСКИЕ РАСХОДЫ (С РАЗБИВКОЙ ПО ЖУРНАЛАМ ОПЕРАЦИЙ)",
            "PRINT_FACTRER": "ФАКТИЧЕСКИЕ РАСХОДЫ С УЧЕТОМ ЗАКЛЮЧИТЕЛЬНОЙ ЗАПИСИ",
            "PRINT_FACTG": "ФАКТИЧЕСКИЕ РАСХОДЫ (ПО ГРУППАМ РАСХОДОВ УЧРЕЖДЕНИЯ)",
            "PRINT_VEDAN": "ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА", "PRINT_ISPOLN": "ИСПОЛНЕНИЕ СМЕТЫ"}
reports = [("PRINT_FACTR", None), ("PRINT_FACTRI", None), ("PRINT_FACTRMO", None), ("PRINT_FACTRER", None),
           ("PRINT_FACTG", None), ("PRINT_VEDAN", 1), ("PRINT_VEDAN", 2), ("PRINT_ISPOLN", None)]
db = os.path.join(folder, "DB")
fact, limit = os.path.join(db, "FACT.DB"), os.path.join(db, "LIMIT.DB")
script_bin = os.path.join(build, "src", "zatrax-script")
base_fact, base_both = cat([fact]), cat([fact, limit])
with tempfile.TemporaryDirectory() as tmp:
    for name, arg in reports:
        step = {"run": name} | ({"arg": arg} if arg else {})
        steps = [step, {"XGET": ["2024", "1", "12"]}] + [{"XMENU": "all"}] * menus.get(name, 4)
        script = os.path.join(tmp, f"{name}{arg or ''}.json")
        with open(script, "w") as f:
            json.dump({"today": "2024-12-20 10:00:00", "steps": steps}, f)
        # Every figure is of a report that was really made: its transcript is read first.
        transcript = os.path.join(keep or tmp, f"{name}{arg or ''}.jsonl")
        if keep:
            os.makedirs(keep, exist_ok=True)
        with open(transcript, "w") as out:
            timed([script_bin, script], cwd=folder, stdout=out)
        text = report_text(open(transcript, encoding="utf-8").read())
        if headings[name] not in text or "2024" not in text or text.count("\n") < 10:
            sys.exit(f"{name}{' ' + str(arg) if arg else ''}: the transcript holds no report of 2024 "
                     f"headed {headings[name]!r}")
        if expect:
            with open(os.path.join(expect, os.path.basename(transcript)), encoding="utf-8") as f:
                if report_text(f.read()) != text:
                    sys.exit(f"{name}{' ' + str(arg) if arg else ''}: the report text differs from the one in {expect}")
        # Every timed run must show the first run's text.
        wall, cpu, rss = median_of([script_bin, script], cwd=folder, text=text)
        both = name in ("PRINT_VEDAN", "PRINT_ISPOLN")
        results.append((f"zatrax-script {name}{' ' + str(arg) if arg else ''}", wall, cpu, rss,
                        base_both if both else base_fact, [fact, limit] if both else [fact]))

try:
    load = open("/proc/loadavg").read().split()[:3]
except OSError:
    load = ["?"] * 3
print(f"1,000,000 records; medians; load average {' '.join(load)}; {os.cpu_count()} processors")
print()
print("peak MB: a benchmark's peak resident memory above its start; a script's whole peak")
print()
print("| figure | wall ms | CPU ms | peak MB | cat of | cat wall ms | cat CPU ms | x wall | x CPU |")
print("|---|---|---|---|---|---|---|---|---|")
for name, wall, cpu, peak, (cwall, ccpu), files in results:
    names = " + ".join(os.path.basename(f) for f in files)
    peak_text = f"{peak:.0f}"
    print(f"| {name} | {wall:.1f} | {cpu:.1f} | {peak_text} | {names} | {cwall:.1f} | {ccpu:.1f} | "
          f"{wall / cwall:.1f} | {cpu / max(ccpu, 0.1):.1f} |")

# The server store beside the folder on the same records, where PostgreSQL is installed.
if not scripts_only and shutil.which("psql") and os.path.isdir("/usr/lib/postgresql"):
    subprocess.run([sys.executable, os.path.join(sys.argv[2], "bench", "server_compare.py"), build, folder],
                   check=True)
EOF
