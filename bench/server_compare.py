"""The server store beside the folder store on the same 1,000,000 records, in one run.

    python3 bench/server_compare.py BUILD FOLDER

BUILD holds a Release zatrax-script and zatrax-server; FOLDER is a program folder with
the records (it is copied, never changed). A throw-away PostgreSQL cluster is started
for the run (tests/server/pg_test_server.sh) and stopped at the end. Prints one table:
each figure on the folder and on the server, wall-clock medians, and the ratio.
"""
import json, os, shutil, statistics, subprocess, sys, tempfile, time

build, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
# The year the reports are asked for (the benchmarks' folders hold 2024).
year = os.environ.get("ZATRAX_COMPARE_YEAR", "2024")
runs = int(os.environ.get("ZATRAX_COMPARE_RUNS", "5"))
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
script_bin = os.path.join(build, "src", "zatrax-script")
server_bin = os.path.join(build, "src", "zatrax-server")
pg = os.path.join(build, "pg-bench")


def timed(argv, cwd=None, env=None):
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = (time.perf_counter() - t0) * 1e3
    if p.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    return wall, p.stdout.decode(errors="replace")


def median_of(argv, cwd=None, env=None):
    timed(argv, cwd, env)  # warm: on the server, the working copies are fetched here
    return statistics.median(timed(argv, cwd, env)[0] for _ in range(runs))


def until_browse(argv, cwd=None, env=None):
    """Wall ms from the start until the browse is on screen (the MBROW call printed)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    opened = None
    for line in p.stdout:
        if opened is None and b'"call":"MBROW"' in line:
            opened = (time.perf_counter() - t0) * 1e3
    p.wait()
    if opened is None or p.returncode != 0:
        sys.exit(f"{' '.join(argv)}: no browse was shown")
    return opened


def shown(transcript):
    """The report's text; exits when the run showed an error."""
    for line in transcript.splitlines():
        call = json.loads(line)
        if call.get("call") == "ERRORBOX":
            sys.exit(f"error: {call.get('lines')}")
        if call.get("call") in ("TXTVIEW", "TEXTEDIT", "EDITOR"):
            return call.get("text", "")
    return ""


subprocess.run(["sh", os.path.join(root, "tests", "server", "pg_test_server.sh"), "start", pg], check=True,
               stdout=subprocess.DEVNULL)
try:
    admin = open(os.path.join(pg, "conninfo")).read().strip()
    subprocess.run(["psql", "-q", admin, "-c", "CREATE DATABASE bench"], check=True)
    conninfo = admin.replace("dbname=postgres", "dbname=bench")
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        on_server = os.path.join(tmp, "server")
        shutil.copytree(folder, on_server)
        # SERVER.CFG names no user: the runs log in as the administrator, from PGUSER.
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(tmp, "cache"), PGUSER="zatrax_admin")
        move_in, _ = timed([server_bin, "-d", conninfo, "move-in", on_server])
        move_out, _ = timed([server_bin, "-d", conninfo, "move-out", os.path.join(tmp, "out")])
        rows.append(("zatrax-server move-in", None, move_in))
        rows.append(("zatrax-server move-out", None, move_out))

        menus = {"PRINT_FACTRMO": 3, "PRINT_ISPOLN": 3}
        reports = [("PRINT_FACTR", None), ("PRINT_FACTRI", None), ("PRINT_FACTRMO", None), ("PRINT_FACTRER", None),
                   ("PRINT_FACTG", None), ("PRINT_VEDAN", 1), ("PRINT_VEDAN", 2), ("PRINT_ISPOLN", None)]
        for name, arg in reports:
            step = {"run": name} | ({"arg": arg} if arg else {})
            steps = [step, {"XGET": [year, "1", "12"]}] + [{"XMENU": "all"}] * menus.get(name, 4)
            script = os.path.join(tmp, f"{name}{arg or ''}.json")
            with open(script, "w") as f:
                json.dump({"today": f"{year}-12-20 10:00:00", "steps": steps}, f)
            text_folder = shown(timed([script_bin, script], cwd=folder)[1])
            text_server = shown(timed([script_bin, script], cwd=on_server, env=env)[1])
            if not text_folder or text_folder != text_server:
                sys.exit(f"{name}: the server's report is not the folder's")
            rows.append((f"zatrax-script {name}{' ' + str(arg) if arg else ''}",
                         median_of([script_bin, script], cwd=folder),
                         median_of([script_bin, script], cwd=on_server, env=env)))

        entry = os.path.join(tmp, "entry.json")
        with open(entry, "w") as f:
            json.dump({"today": f"{year}-12-20 10:00:00", "steps": [{"run": "VVOD", "arg": 1}, {"browse": "close"}]}, f)
        rows.append(("zatrax-script VVOD opened and closed", median_of([script_bin, entry], cwd=folder),
                     median_of([script_bin, entry], cwd=on_server, env=env)))
        rows.append(("zatrax-script VVOD until the browse is shown",
                     statistics.median(until_browse([script_bin, entry], cwd=folder) for _ in range(runs)),
                     statistics.median(until_browse([script_bin, entry], cwd=on_server, env=env) for _ in range(runs))))
        # The same while another workstation saves a record every 50 ms.
        writer = subprocess.Popen(["psql", "-q", conninfo, "-c",
                                   "DO $$ BEGIN FOR i IN 1..100000 LOOP UPDATE zatrax.fact SET summa = summa "
                                   "WHERE row_id = i; PERFORM pg_sleep(0.05); COMMIT; END LOOP; END $$;"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            rows.append(("zatrax-script VVOD until the browse is shown, another saving", None,
                         statistics.median(until_browse([script_bin, entry], cwd=on_server, env=env)
                                           for _ in range(runs))))
            rows.append(("zatrax-script VVOD opened and closed, another saving", None,
                         median_of([script_bin, entry], cwd=on_server, env=env)))
            refreshed = os.path.join(tmp, "refreshed.json")
            with open(refreshed, "w") as f:
                json.dump({"today": f"{year}-12-20 10:00:00",
                           "steps": [{"run": "VVOD", "arg": 1}, {"browse": "command", "name": "Refresh"},
                                     {"browse": "close"}]}, f)
            rows.append(("zatrax-script VVOD opened, F5, closed, another saving", None,
                         median_of([script_bin, refreshed], cwd=on_server, env=env)))
        finally:
            writer.kill()
            writer.wait()

    # Saved cells with ten accountants saving at once, on the sample folder's records.
    subprocess.run(["psql", "-q", admin, "-c", "CREATE DATABASE saves"], check=True)
    saves_db = admin.replace("dbname=postgres", "dbname=saves")
    with tempfile.TemporaryDirectory() as tmp:
        sample = os.path.join(tmp, "sample")
        subprocess.run([os.path.join(build, "tools", "zatrax-sample"), sample], check=True, stdout=subprocess.DEVNULL)
        timed([server_bin, "-d", saves_db, "move-in", sample])
        _, said = timed([os.path.join(build, "bench", "server_save_bench"), saves_db, "10", "300"],
                        env=dict(os.environ, XDG_CACHE_HOME=os.path.join(tmp, "cache")))
        saved_cells = said.strip()
finally:
    subprocess.run(["sh", os.path.join(root, "tests", "server", "pg_test_server.sh"), "stop", pg])

print()
print(f"Server store beside the folder, {os.path.basename(folder)}; wall-clock medians of {runs} runs")
print()
print("| figure | folder ms | server ms | server / folder |")
print("|---|---|---|---|")
for name, on_folder, on_server_ms in rows:
    ratio = f"{on_server_ms / on_folder:.1f}" if on_folder else ""
    print(f"| {name} | {'' if on_folder is None else f'{on_folder:.0f}'} | {on_server_ms:.0f} | {ratio} |")
print()
print(f"Saved cells on the server: {saved_cells}")
