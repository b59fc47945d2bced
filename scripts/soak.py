#!/usr/bin/env python3
"""Soak of the saved state: the headless game plays autoplay and is killed with SIGKILL at random
moments, again and again over one data folder, some runs on a nearly full disk of its own (a small
tmpfs, when this user may mount one), some with prefs.db deleted or held by another program
mid-run. After each kill of a run without a fault the saved state must hold at least what the run
reported as finished (the level after the last level line it printed, and its coins); after a run
with one the saved level must not have gone back.

Usage: scripts/soak.py BINARY KILLS [--seed N]
"""
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time


def stored(folder):
    path = os.path.join(folder, "prefs.db")
    if not os.path.exists(path):
        return None
    db = sqlite3.connect(path, timeout=10)
    try:
        row = db.execute("SELECT value FROM prefs WHERE key = 'PREFS'").fetchone()
    finally:
        db.close()
    return json.loads(row[0]) if row else None


def mount_small_disk(folder):
    if os.geteuid() != 0:
        return False
    return subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1200k", "tmpfs", folder],
                          capture_output=True).returncode == 0


def main():
    binary, kills = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    work = tempfile.mkdtemp(prefix="blendora-soak-")
    data = os.path.join(work, "data")
    os.makedirs(data)
    losses, runs, levels, faults = [], 0, 0, {"small disk": 0, "deleted": 0, "held": 0}
    small = False
    for kill in range(kills):
        fault = rng.choice(["none"] * 6 + ["deleted", "held"])
        # A stretch of runs on a nearly full disk of its own: the folder moves there and back.
        if kill % 50 == 25 and not small:
            keep = os.path.join(work, "keep")
            shutil.copytree(data, keep)
            if mount_small_disk(data):
                # The saved state moves there; another program's file leaves 200 KB free.
                for name in os.listdir(keep):
                    if name.startswith(("prefs.db", "notifications.db")):
                        shutil.copy2(os.path.join(keep, name), data)
                st = os.statvfs(data)
                with open(os.path.join(data, "other-program.bin"), "wb") as f:
                    f.write(b"o" * max(0, st.f_bavail * st.f_frsize - 200 * 1024))
                small = True
            shutil.rmtree(keep)
        elif kill % 50 == 49 and small:
            keep = os.path.join(work, "keep")
            shutil.copytree(data, keep)
            subprocess.run(["umount", data])
            # What lay under the small disk is older than what comes back: none of it may pair up
            # with the files that come back (a log of the old prefs.db beside the new one).
            for name in os.listdir(data):
                if name.startswith(("prefs.db", "notifications.db")):
                    os.remove(os.path.join(data, name))
            for name in os.listdir(keep):
                if name.startswith(("prefs.db", "notifications.db")):
                    shutil.copy2(os.path.join(keep, name), data)
            shutil.rmtree(keep)
            small = False
        if small:
            faults["small disk"] += 1
        before = stored(data)
        proc = subprocess.Popen([binary, "--headless", "--autoplay", "100000", "--seed", str(kill),
                                 "--data-dir", data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(proc.stdout))
        reader.start()
        wait = rng.uniform(0.3, 2.5)
        if fault == "deleted":
            time.sleep(wait / 2)
            for suffix in ("", "-wal", "-shm"):
                try:
                    os.remove(os.path.join(data, "prefs.db" + suffix))
                except FileNotFoundError:
                    pass
            faults["deleted"] += 1
            time.sleep(wait / 2)
        elif fault == "held":
            time.sleep(wait / 3)
            db = sqlite3.connect(os.path.join(data, "prefs.db"), timeout=5, isolation_level=None)
            try:
                db.execute("BEGIN EXCLUSIVE")
                time.sleep(wait / 3)
                db.execute("COMMIT")
            except sqlite3.OperationalError:
                pass
            db.close()
            faults["held"] += 1
            time.sleep(wait / 3)
        else:
            time.sleep(wait)
        proc.kill()
        proc.wait()
        reader.join()
        runs += 1
        records = [json.loads(l) for l in lines if l.startswith("{")]
        levels += len(records)
        after = stored(data)
        if not records:
            if before and (not after or after["Level"] < before["Level"]):
                losses.append((kill, fault, "level went back", before["Level"], after and after["Level"]))
            continue
        last = records[-1]
        want = last["level"] + (1 if last["win"] else 0)
        if fault == "deleted" and not after:
            continue  # deleted, and killed before the next save wrote it anew
        if fault != "none" or small:
            # Saves may fail while the fault lasts (the game says so): the save only never goes back.
            if before and after and after["Level"] < before["Level"]:
                losses.append((kill, fault, "level went back", before["Level"], after["Level"]))
            continue
        if not after or after["Level"] < want or after["Coins"] < last["coins"]:
            losses.append((kill, fault, "reported", want, last["coins"], after and after["Level"],
                           after and after["Coins"]))
    if small:
        subprocess.run(["umount", data])
    shutil.rmtree(work, ignore_errors=True)
    print(json.dumps({"kills": runs, "levels_reported": levels, "faults": faults, "losses": len(losses)}))
    for l in losses[:20]:
        print("LOST", l)
    return 1 if losses else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        # A small disk left mounted by a failed run goes.
        for line in open("/proc/mounts"):
            point = line.split()[1]
            if "/blendora-soak-" in point:
                subprocess.run(["umount", point])
