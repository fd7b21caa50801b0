#!/usr/bin/python3
"""Builds the seed corpus of the fuzz targets, tests/fuzz/corpus/<target>/<seed>, from the dBase
sample files of tests/data and the files the program ships in data/. Each seed is laid out the
way its target reads its input (see the comment at the top of each fuzz_*.cpp). Run it from the
top folder after changing a target's input layout; the seeds are kept in the repository."""
import os
import shutil
import struct

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DBASE = os.path.join(TOP, "tests", "data", "dbase")
CORPUS = os.path.join(TOP, "tests", "fuzz", "corpus")
MAX_PART = 4096  # a few KB a seed: long files are cut, the fuzzer grows what it needs


def sample(relative, limit=None):
    if relative is None:
        return b""
    with open(os.path.join(DBASE, relative), "rb") as f:
        data = f.read()
    return data[:limit] if limit else data


def shipped(relative):
    with open(os.path.join(TOP, "data", relative), "rb") as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)

    # fuzz_dbf: u32 length of the .dbf, u32 length of the .dbt, the .dbf, the .dbt, the .mdx.
    tables = {
        "jdbfdriver_test": ("jdbfdriver/TEST.DBF", None, "jdbfdriver/TEST.MDX"),
        "tdbf_dbase3_memo": ("tdbf/DBASE3+.dbf", "tdbf/DBASE3+.DBT", None),
        "tdbf_dbase4_memo": ("tdbf/DBASE4.dbf", "tdbf/dbase4.dbt", None),
        "tdbf_demo_index": ("tdbf/TDBF_DEMO.DBF", "tdbf/TDBF_DEMO.dbt", "tdbf/tdbf_demo.mdx"),
        "xbase_dbase3": ("dbd-xbase/test.dbf", "dbd-xbase/test.dbt", None),
        "dbase7_integer": ("php-xbase/dBaseVII_int.dbf", None, None),
        "dbase7_double": ("php-xbase/dBaseVII_double.dbf", None, None),
        "dbase7_timestamp": ("php-xbase/dBaseVII_ts.dbf", None, None),
        "dbase4_memo": ("infused-dbf/dbase_8b.dbf", "infused-dbf/dbase_8b.dbt", None),
    }
    for name, (dbf, dbt, mdx) in tables.items():
        table, memo = sample(dbf), sample(dbt, MAX_PART)
        write("fuzz_dbf", name, struct.pack("<II", len(table), len(memo)) + table + memo + sample(mdx))

    # fuzz_mdx: the file.
    write("fuzz_mdx", "jdbfdriver_test", sample("jdbfdriver/TEST.MDX"))
    write("fuzz_mdx", "tdbf_demo", sample("tdbf/tdbf_demo.mdx"))

    # fuzz_memo: one byte, odd for the dBase IV layout, then the file.
    memos = {
        "dbase3_tdbf": (0, "tdbf/DBASE3+.DBT"),
        "dbase3_xbase": (0, "dbd-xbase/test.dbt"),
        "dbase4_tdbf": (1, "tdbf/dbase4.dbt"),
        "dbase4_windows": (1, "tdbf/dbasewin.dbt"),
        "dbase4_visual": (1, "tdbf/VisualDBase.dbt"),
        "dbase4_infused": (1, "infused-dbf/dbase_8b.dbt"),
    }
    for name, (layout, path) in memos.items():
        write("fuzz_memo", name, bytes([layout]) + sample(path, MAX_PART))

    # fuzz_format: options, count of notes records (none), then the format file.
    for name in ("factura", "clientes", "movinv"):
        write("fuzz_format", name, bytes([0, 0]) + shipped(os.path.join("consulta", name + ".fmt"))[:MAX_PART])

    # fuzz_settings: the byte that picks the lines asked for, then the file.
    for name in ("clientes", "factu"):
        write("fuzz_settings", name, bytes([7]) + shipped(name + ".des")[:MAX_PART])


if __name__ == "__main__":
    main()
