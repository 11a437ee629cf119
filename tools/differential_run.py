#!/usr/bin/env python3
"""The playing and comparing half of tools/differential_run.sh (which see).

Each script (a run the tests collected, or a fuzz corpus entry) is played
three times in the same directory, made afresh each time from the same
files: on the old binary, on the old binary again, and on the new one. What
each run leaves there (every file, its bytes, type, mode, owner and links;
standard output and error; the exit status) is compared: old against old
again shows that the comparison is deterministic, old against new that the
two builds behave alike.
"""

import argparse
import concurrent.futures
import hashlib
import os
import queue
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import threading

# The argument a collected run has in place of its script's file
# (tests/collected_run.h).
EVENTS_ARGUMENT = "{events}"
# What the fuzz target of events files starts the editor with.
CORPUS_ARGUMENTS = ["/C1"]
# Differences named per script before the rest are only counted.
MOST_LINES_PER_SCRIPT = 10
WAIT_LINE = re.compile(rb"^\s*wait\s+(\d+)", re.MULTILINE)
MILLIS_PER_SECOND = 1000
HASH_CHUNK = 1 << 20


class Script:
    """One run to play: its command line, its streams, its files."""

    def __init__(self, label, argv, events=None, environment="", stdin="", stdout="", stderr="",
                 cwd="", dirs=()):
        self.label = label
        self.argv = argv
        self.events = events  # the script given as text, for EVENTS_ARGUMENT
        self.environment = environment
        self.stdin, self.stdout, self.stderr = stdin, stdout, stderr
        self.cwd = cwd
        self.dirs = list(dirs)  # (the path the test had, its copy)


def read(path, binary=False):
    with open(path, "rb" if binary else "r", encoding=None if binary else "utf-8",
              errors=None if binary else "surrogateescape") as f:
        return f.read()


def collected_scripts(collection):
    """The runs the tests kept, in the order of their tests and of each test's runs."""
    found = []
    for name in os.listdir(collection):
        item = os.path.join(collection, name)
        if not os.path.exists(os.path.join(item, "test")):
            continue  # its test died before the run was written whole
        pid, sequence = (int(part) for part in name.split("-"))
        found.append((read(os.path.join(item, "test")), pid, sequence, item))
    found.sort()
    scripts, runs_of_test = [], {}
    for test, _, _, item in found:
        runs_of_test[test] = runs_of_test.get(test, 0) + 1
        originals = [d for d in read(os.path.join(item, "dirs")).split("\0") if d]
        scripts.append(Script(
            label="%s #%d" % (test, runs_of_test[test]),
            argv=read(os.path.join(item, "argv")).split("\0")[:-1],
            events=read(os.path.join(item, "events"), binary=True),
            environment=read(os.path.join(item, "environment")),
            stdin=read(os.path.join(item, "stdin")),
            stdout=read(os.path.join(item, "stdout")),
            stderr=read(os.path.join(item, "stderr")),
            cwd=read(os.path.join(item, "cwd")),
            dirs=[(d, os.path.join(item, "files", str(i))) for i, d in enumerate(originals)]))
    return scripts


def corpus_scripts(corpus):
    scripts = []
    for name in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, name)
        if os.path.isfile(path):
            scripts.append(Script(
                label="corpus %s/%s" % (os.path.basename(os.path.normpath(corpus)), name),
                argv=["--headless", "--strict-ems", "--events", EVENTS_ARGUMENT] + CORPUS_ARGUMENTS,
                events=read(path, binary=True)))
    return scripts


class Slot:
    """A worker's place: every run of a script happens at the same path."""

    def __init__(self, root):
        self.run = os.path.join(root, "run")
        self.template = os.path.join(root, "template")
        self.kept = os.path.join(root, "kept")


def replaced(text, mapping):
    for original, copy in mapping:
        text = text.replace(original, copy)
    return text


def copy_tree(source, target):
    """A copy that keeps modes, owners, links, hard links and special files."""
    os.makedirs(target, exist_ok=True)
    subprocess.run(["cp", "-a", os.path.join(source, "."), target], check=True)


def kill_session(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # ended meanwhile


class Player:
    def __init__(self, options):
        self.options = options
        # The runs under way, each in a session of its own: ended with us.
        self.running = set()
        self.lock = threading.Lock()
        self.base_environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "TZ": "UTC",
            "LC_ALL": "C",
            # A DOS shell command starts nothing.
            "SHELL": "/bin/true",
            "LD_PRELOAD": options.clock,
            "WV_FIXED_TIME": str(options.fixed_time),
        }

    def prepare(self, script, slot):
        """Lays out the script's files in slot.template, the paths in them
        those the run will have; returns how to start the run."""
        shutil.rmtree(slot.template, ignore_errors=True)
        os.makedirs(slot.template)
        run = slot.run
        for name in ("home", "state", "tmp", "out", "cwd"):
            os.makedirs(os.path.join(slot.template, name))
        # Longest first, so a directory inside another maps as itself.
        mapping = sorted(((original, os.path.join(run, "d%d" % i))
                          for i, (original, _) in enumerate(script.dirs)),
                         key=lambda pair: -len(pair[0]))
        for i, (_, copy) in enumerate(script.dirs):
            target = os.path.join(slot.template, "d%d" % i)
            copy_tree(copy, target)
            self.point_paths_at_run(target, mapping)
        cwd = replaced(script.cwd, mapping) if any(
            script.cwd == o or script.cwd.startswith(o + "/") for o, _ in mapping) else os.path.join(run, "cwd")
        argv = [replaced(a, mapping) for a in script.argv]
        if script.events is not None and EVENTS_ARGUMENT in argv:
            events_file = os.path.join(run, "script.events")
            with open(os.path.join(slot.template, "script.events"), "wb") as f:
                f.write(replaced(script.events, [(o.encode(), c.encode()) for o, c in mapping]))
            argv = [events_file if a == EVENTS_ARGUMENT else a for a in argv]
        stdin = replaced(script.stdin, mapping) or "/dev/null"
        stdout = replaced(script.stdout, mapping) or os.path.join(run, "out", "stdout")
        stderr = replaced(script.stderr, mapping) or os.path.join(run, "out", "stderr")
        environment = replaced(script.environment, mapping)
        return dict(cwd=cwd, argv=argv, stdin=stdin, stdout=stdout, stderr=stderr, environment=environment)

    @staticmethod
    def point_paths_at_run(tree, mapping):
        """Paths of the test's directories, in links and files, become the run's."""
        encoded = [(o.encode(), c.encode()) for o, c in mapping]
        for where, dirs, files in os.walk(tree):
            for name in dirs + files:
                path = os.path.join(where, name)
                mode = os.lstat(path).st_mode
                if stat.S_ISLNK(mode):
                    target = os.readlink(path)
                    if replaced(target, mapping) != target:
                        os.unlink(path)
                        os.symlink(replaced(target, mapping), path)
                elif stat.S_ISREG(mode):
                    with open(path, "rb") as f:
                        data = f.read()
                    if replaced(data, encoded) != data:
                        with open(path, "r+b") as f:
                            f.write(replaced(data, encoded))
                            f.truncate()

    @staticmethod
    def emulated_seconds(start, slot):
        """At least how long the run's script lasts in emulated time: its waits."""
        argv = start["argv"]
        named = [argv[i + 1] for i in range(len(argv) - 1) if argv[i] == "--events"]
        if not named:
            return 0
        # The last one counts, as for the program.
        path = start["stdin"] if named[-1] == "-" else os.path.join(start["cwd"], named[-1])
        # Read before the run, where its files are laid out.
        if path == slot.run or path.startswith(slot.run + "/"):
            path = slot.template + path[len(slot.run):]
        try:
            text = read(path, binary=True)
        except OSError:
            return 0
        return sum(int(m) for m in WAIT_LINE.findall(text)) / MILLIS_PER_SECOND

    def play(self, binary, start, slot, with_audio_out):
        """One run in slot.run, made afresh from slot.template; what it left."""
        shutil.rmtree(slot.run, ignore_errors=True)
        copy_tree(slot.template, slot.run)
        out = os.path.join(slot.run, "out")
        outputs = ["--device-log", os.path.join(out, "device.log"), "--screenshot", os.path.join(out, "screen.png")]
        if with_audio_out:
            outputs += ["--audio-out", os.path.join(out, "audio.wav")]
        command = "cd %s && exec env -i %s %s %s %s <%s >%s 2>%s" % (
            shlex.quote(start["cwd"]),
            " ".join(shlex.quote("%s=%s" % pair) for pair in sorted(self.base_environment.items())),
            " ".join(shlex.quote("%s=%s" % (name, os.path.join(slot.run, value))) for name, value in
                     (("HOME", "home"), ("XDG_STATE_HOME", "state"), ("TMPDIR", "tmp"))),
            start["environment"],
            " ".join(shlex.quote(a) for a in [binary] + outputs + start["argv"]),
            shlex.quote(start["stdin"]), shlex.quote(start["stdout"]), shlex.quote(start["stderr"]))
        with self.lock:
            process = subprocess.Popen(["bash", "-c", command], start_new_session=True)
            self.running.add(process)
        try:
            status = "exit status %d" % process.wait(timeout=self.options.timeout)
        except subprocess.TimeoutExpired:
            kill_session(process)
            process.wait()
            status = "timed out after %d s" % self.options.timeout
        with self.lock:
            self.running.discard(process)
        return status, tree_manifest(slot.run)

    def end_runs(self, signal_number, _frame):
        with self.lock:
            for process in self.running:
                kill_session(process)
            os._exit(128 + signal_number)

    def compare(self, index, script, slot):
        start = self.prepare(script, slot)
        with_audio_out = self.emulated_seconds(start, slot) <= self.options.audio_out_limit
        runs = {}
        for name, binary in (("old", self.options.old), ("old again", self.options.old),
                             ("new", self.options.new)):
            runs[name] = self.play(binary, start, slot, with_audio_out)
            kept = os.path.join(slot.kept, name)
            shutil.rmtree(kept, ignore_errors=True)
            if self.options.keep:
                os.rename(slot.run, kept)
        unstable = differences(runs["old"], runs["old again"])
        changed = differences(runs["old"], runs["new"])
        timed_out = [name for name, (status, _) in runs.items() if status.startswith("timed out")]
        if timed_out:
            changed.append("timed out (%s)" % ", ".join(timed_out))
        if self.options.keep and (unstable or changed):
            target = os.path.join(self.options.keep, "%04d %s" % (index + 1, re.sub(r"[^\w.#-]+", "_", script.label)))
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(slot.kept, target, symlinks=True)
        return unstable, changed, with_audio_out


def file_hash(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(HASH_CHUNK), b""):
            digest.update(chunk)
    return digest.hexdigest()


def tree_manifest(root):
    """Every entry under root: what a comparison of two runs looks at."""
    manifest = {}
    for where, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(where, name)
            s = os.lstat(path)
            entry = {"mode": "%o" % s.st_mode, "owner": "%d:%d" % (s.st_uid, s.st_gid)}
            if stat.S_ISREG(s.st_mode):
                entry.update(size=s.st_size, links=s.st_nlink, sha256=file_hash(path))
            elif stat.S_ISLNK(s.st_mode):
                entry["target"] = os.readlink(path)
            manifest[os.path.relpath(path, root)] = entry
    return manifest


def differences(a, b):
    (status_a, files_a), (status_b, files_b) = a, b
    found = []
    if status_a != status_b:
        found.append("%s, then %s" % (status_a, status_b))
    for path in sorted(set(files_a) | set(files_b)):
        if path not in files_b:
            found.append("%s left only by the first" % path)
        elif path not in files_a:
            found.append("%s left only by the second" % path)
        elif files_a[path] != files_b[path]:
            what = [key for key in files_a[path] if files_a[path][key] != files_b[path].get(key)]
            found.append("%s: its %s differ" % (path, " and ".join(what)))
    return found


def summary_line(kind, scripts, differing):
    return "%s: %d scripts, %d identical, %d differ" % (kind, scripts, scripts - differing, differing)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--collection", required=True, help="the runs the tests kept")
    parser.add_argument("--corpus", action="append", default=[], help="a corpus of events files")
    parser.add_argument("--work", required=True, help="a directory for the runs")
    parser.add_argument("--clock", required=True, help="the preloaded clock (tools/fixed_clock.cpp)")
    parser.add_argument("--fixed-time", type=int, required=True)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--timeout", type=int, default=300, help="seconds a run may take")
    parser.add_argument("--audio-out-limit", type=float, default=600,
                        help="longest script (in emulated seconds) played with --audio-out")
    parser.add_argument("--keep", help="where the runs of a script that differs are kept")
    options = parser.parse_args()

    scripts = collected_scripts(options.collection)
    collected = len(scripts)
    for corpus in options.corpus:
        scripts += corpus_scripts(corpus)
    print("differential run: playing %d scripts (%d from the tests, %d from fuzz corpora) on old, old again and new"
          % (len(scripts), collected, len(scripts) - collected), file=sys.stderr, flush=True)

    player = Player(options)
    for ending in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, player.end_runs)
    slots = queue.Queue()
    for i in range(options.jobs):
        slot = Slot(os.path.join(options.work, "slot%d" % i))
        os.makedirs(slot.kept)
        slots.put(slot)

    def compare(index):
        slot = slots.get()
        try:
            return player.compare(index, scripts[index], slot)
        finally:
            slots.put(slot)

    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        results = list(pool.map(compare, range(len(scripts))))

    unstable_scripts = changed_scripts = without_audio_out = 0
    for script, (unstable, changed, with_audio_out) in zip(scripts, results):
        without_audio_out += not with_audio_out
        for kind, found in (("not deterministic (old against old)", unstable), ("differs", changed)):
            for line in found[:MOST_LINES_PER_SCRIPT]:
                print("%s: %s: %s" % (kind, script.label, line))
            if len(found) > MOST_LINES_PER_SCRIPT:
                print("%s: %s: and %d more" % (kind, script.label, len(found) - MOST_LINES_PER_SCRIPT))
        unstable_scripts += bool(unstable)
        changed_scripts += bool(changed)
    if without_audio_out:
        print("(%d scripts of more than %g s of emulated time were played without --audio-out)"
              % (without_audio_out, options.audio_out_limit))
    print(summary_line("self-check, old against old", len(scripts), unstable_scripts))
    print(summary_line("differential run", len(scripts), changed_scripts))
    return 1 if unstable_scripts or changed_scripts else 0


if __name__ == "__main__":
    sys.exit(main())
