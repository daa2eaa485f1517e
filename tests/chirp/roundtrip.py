"""qbt610-image and CHIRP's generic CSV driver read each other's files.

CHIRP reads what export --format chirp writes, in both views, as the
repeater's (or the users') frequencies and tones; qbt610-image imports what
CHIRP writes from memories set here, counted from 0 as CHIRP counts them,
and reads the published files of tests/data as CHIRP reads them.
"""
import builtins
import logging
import os
import subprocess
import sys
import tempfile

from chirp import chirp_common
from chirp.drivers import generic_csv

# CHIRP releases of 2022 open their files in mode "rU", which python 3.11
# no longer takes; "r" reads the same.
generic_csv.open = lambda name, mode="r", *args, **kwargs: builtins.open(name, mode.replace("U", ""), *args, **kwargs)
logging.disable(logging.WARNING)

build_dir, source_dir = sys.argv[1], sys.argv[2]
tool = os.path.join(build_dir, "qbt610-image")
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def run(*args, status=0):
    result = subprocess.run([tool, *args], capture_output=True, text=True)
    check(f"exit status of qbt610-image {' '.join(args)} ({result.stderr.strip()})", result.returncode, status)
    return result


def native_channels(image):
    """Channel number -> (transmit Hz, receive Hz, encode, decode) from the tool's own layout."""
    lines = run("export", "--csv", image).stdout.splitlines()[1:]
    channels = {}
    for line in lines:
        k, tx, rx, encode, decode = line.split(",")
        channels[int(k)] = (round(float(tx) * 1e6), round(float(rx) * 1e6), encode, decode)
    return channels


def tone_text(tone):
    return "0.0" if tone is None else f"{tone:.1f}"


def as_chirp_hears_it(m):
    """(transmit Hz, receive Hz, tone sent, tone listened for) of a CHIRP memory."""
    tx = {"+": m.freq + m.offset, "-": m.freq - m.offset, "split": m.offset}.get(m.duplex, m.freq)
    sent = heard = None
    if m.tmode == "Tone":
        sent = m.rtone
    elif m.tmode == "TSQL":
        sent = heard = m.ctone
    elif m.tmode == "Cross":
        sends, hears = m.cross_mode.split("->")
        sent = m.rtone if sends == "Tone" else None
        heard = m.ctone if hears == "Tone" else None
    return tx, m.freq, tone_text(sent), tone_text(heard)


def chirp_reads_export(work):
    image = os.path.join(work, "C.QB6")
    run("import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", os.path.join(source_dir, "tests/data/chirp_uhf.csv"), image)
    repeater = native_channels(image)
    for view in ("repeater", "users"):
        exported = run("export", "--csv", "--format", "chirp", "--view", view, image)
        path = os.path.join(work, f"{view}.csv")
        with open(path, "w", newline="") as f:
            f.write(exported.stdout)
        radio = generic_csv.CSVRadio(path)
        listen_only = []
        for k, (tx, rx, encode, decode) in repeater.items():
            expected = (tx, rx, encode, decode) if view == "repeater" else (rx, tx, decode, encode)
            m = radio.get_memory(k)
            got = as_chirp_hears_it(m)
            if expected[2] == "0.0" and expected[3] != "0.0":
                listen_only.append(k)
                # A CHIRP without CrossMode takes Cross as Tone->Tone and sends the placeholder.
                if m.cross_mode != "->Tone":
                    expected = expected[:2] + ("88.5", expected[3])
            check(f"{view} view, channel {k} as CHIRP reads it", got, expected)
        # The sample's listen-only channels, which the export's note names.
        check(f"{view} view: channels that listen only", listen_only, [5, 7, 8, 9, 10, 11, 12, 13] if view == "repeater" else [2, 6])
        check(f"{view} view: the export's note", exported.stderr.startswith(f"{image}: channels "), True)


def memory(number, freq, duplex="", offset=0, tmode="", rtone=88.5, ctone=88.5, dtcs=23):
    m = chirp_common.Memory()
    m.number, m.freq, m.duplex, m.offset, m.tmode, m.rtone, m.ctone, m.dtcs = number, freq, duplex, offset, tmode, rtone, ctone, dtcs
    return m


def tool_reads_chirp(work):
    radio = generic_csv.CSVRadio(None)
    for m in (
        memory(0, 451012500, "+", 5000000, "Tone", rtone=100.0),
        memory(1, 456012500, "-", 5000000, "TSQL", ctone=131.8),
        memory(2, 460000000, "split", 470500000, "Cross", rtone=67.0, ctone=71.9),
        memory(3, 462550000),
        memory(4, 462575000, tmode="DTCS", dtcs=47),
    ):
        radio.set_memory(m)
    path = os.path.join(work, "chirp.csv")
    radio.save(path)
    expected = {
        1: (456012500, 451012500, "100.0", "0.0"),
        2: (451012500, 456012500, "131.8", "131.8"),
        3: (470500000, 460000000, "67.0", "71.9"),
        4: (462550000, 462550000, "0.0", "0.0"),
    }
    out = os.path.join(work, "OUT.QB6")
    refused = run("import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", path, out, status=2)
    check("the DCS memory refused", refused.stderr, f"{path}:6:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones\n{out}: not written\n")
    skipped = run("import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", "--skip-invalid", path, out)
    check("the DCS memory left out", skipped.stderr.count("row left out"), 1)
    got = native_channels(out)
    for k, values in expected.items():
        check(f"channel {k} from CHIRP's memory {k - 1}", got[k], values)
    users = os.path.join(work, "USERS.QB6")
    run("import", "--csv", "--format", "chirp", "--band", "uhf", "--skip-invalid", "--view", "users", path, users)
    got = native_channels(users)
    for k, (tx, rx, encode, decode) in expected.items():
        check(f"users' view, channel {k}", got[k], (rx, tx, decode, encode))


def tool_reads_published(work):
    """Each file as CHIRP reads it: channel k from the memory of the k-th row chosen."""
    cases = (
        # CR alone ends each line; the DCS memory is left out.
        ("chirp_mac_cr.csv", "users", ["--skip-invalid"], [1, 2, 3]),
        # Cross without CrossMode: CHIRP sends rToneFreq, the 88.5 placeholder too.
        ("chirp_no_crossmode.csv", "repeater", [], [1, 2, 3, 4]),
        ("chirp_club_users.csv", "users", ["--rows", "15-20"], [15, 16, 17, 18, 19, 20]),
    )
    for name, view, options, memories in cases:
        path = os.path.join(source_dir, "tests/data", name)
        radio = generic_csv.CSVRadio(path)
        out = os.path.join(work, f"{name}.QB6")
        run("import", "--csv", "--format", "chirp", "--view", view, "--band", "uhf", *options, path, out)
        got = native_channels(out)
        for k, number in enumerate(memories, 1):
            tx, rx, sent, heard = as_chirp_hears_it(radio.get_memory(number))
            expected = (tx, rx, sent, heard) if view == "repeater" else (rx, tx, heard, sent)
            check(f"{name}: channel {k} from CHIRP's memory {number}", got[k], expected)


with tempfile.TemporaryDirectory(prefix="qbt610-chirp.") as work:
    chirp_reads_export(work)
    tool_reads_chirp(work)
    tool_reads_published(work)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
