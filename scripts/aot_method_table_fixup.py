#!/usr/bin/env python3
"""Corrects the extra-method count in the assembler output of the runtime's full-AOT compiler.

    aot_method_table_fixup.py <assembly.dll> <module.s>

The compiler writes a module-information record (`mono_aot_file_info`) whose integer block holds,
among others, the size of the module's method table (`nmethods`) and a count of extra methods
(wrappers and instantiations the compiler added). The runtime takes the last <extra count> entries
of the method table to be extra methods and never looks up an assembly method there. The compiler,
however, compiles the wrapper of each internal call into the slot of the internal call's own method
(in the first part of the table, indexed by metadata token) and still counts it as extra. Each
internal call thus moves the boundary down by one slot, and once the count exceeds the slots really
appended after the assembly's methods, the assembly's last methods in token order fall on the extra
side: "Attempting to JIT compile method ... while running in aot-only mode".

This script lowers the count to the number of slots after the assembly's methods (the MethodDef row
count read from the assembly's metadata) when it is larger, and leaves the file untouched otherwise.
It checks the record's format version and that the method-table size it reads agrees with the
method-information table, and fails loudly when either does not match what it knows.
"""
import re
import struct
import sys

# Format version of the module-information record whose layout is known here.
KNOWN_FORMAT_VERSION = 171
# Positions in the record's first integer row (after its pointer block).
NMETHODS_FIELD = 3
NEXTRA_FIELD = 4
METHODDEF_TABLE = 6


def fail(text):
    sys.stderr.write("aot_method_table_fixup: " + text + "\n")
    sys.exit(1)


def methoddef_rows(path):
    """Row count of the MethodDef table of a .NET assembly (PE file with CLI metadata)."""
    data = open(path, "rb").read()
    try:
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            fail(path + ": not a PE file")
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        directories = optional + (96 if magic == 0x10B else 112)
        cli_rva, = struct.unpack_from("<I", data, directories + 14 * 8)
        section_table = optional + optional_size

        def offset_of(rva):
            for i in range(sections):
                s = section_table + 40 * i
                vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, s + 8)
                if vaddr <= rva < vaddr + max(vsize, rawsize):
                    return rva - vaddr + rawptr
            fail(path + ": RVA 0x%x is in no section" % rva)

        cli = offset_of(cli_rva)
        metadata_rva, = struct.unpack_from("<I", data, cli + 8)
        root = offset_of(metadata_rva)
        if struct.unpack_from("<I", data, root)[0] != 0x424A5342:
            fail(path + ": no CLI metadata")
        version_length, = struct.unpack_from("<I", data, root + 12)
        pos = root + 16 + version_length
        streams, = struct.unpack_from("<H", data, pos + 2)
        pos += 4
        tables = None
        for _ in range(streams):
            stream_offset, _size = struct.unpack_from("<II", data, pos)
            end = data.index(b"\0", pos + 8)
            name = data[pos + 8:end].decode("ascii")
            pos = (end + 4) & ~3
            if name in ("#~", "#-"):
                tables = root + stream_offset
        if tables is None:
            fail(path + ": no metadata table stream")
        valid, = struct.unpack_from("<Q", data, tables + 8)
        if not valid & (1 << METHODDEF_TABLE):
            return 0
        index = bin(valid & ((1 << METHODDEF_TABLE) - 1)).count("1")
        return struct.unpack_from("<I", data, tables + 24 + 4 * index)[0]
    except struct.error:
        fail(path + ": truncated assembly")


def table_first_int(text, label):
    """First little-endian 32-bit value of a `.byte` table emitted under `label:`."""
    match = re.search(r"^" + re.escape(label) + r":\s*\n(?:\s*\.[a-z]+[^\n]*\n)*?\s*\.byte ([0-9,]+)",
                      text, re.M)
    if not match:
        fail("no table " + label + " in the compiler output")
    values = [int(v) for v in match.group(1).split(",")[:4]]
    return values[0] | values[1] << 8 | values[2] << 16 | values[3] << 24


def main():
    if len(sys.argv) != 3:
        fail("usage: aot_method_table_fixup.py <assembly.dll> <module.s>")
    assembly, module = sys.argv[1], sys.argv[2]
    rows = methoddef_rows(assembly)
    text = open(module).read()

    start = text.find("\nmono_aot_file_info:")
    if start < 0:
        fail(module + ": no mono_aot_file_info record")
    version = re.compile(r"\s*\.long (\d+),").match(text, start + len("\nmono_aot_file_info:"))
    if not version or int(version.group(1)) != KNOWN_FORMAT_VERSION:
        fail(module + ": module-information format %s, this script knows %d; check the record's "
             "layout for the runtime in use" % (version.group(1) if version else "?", KNOWN_FORMAT_VERSION))
    # The integer block: the first `.long` row after the record's pointers.
    row = re.compile(r"(?:[^\n]*\n)*?\s*\.quad [^\n]*\n(?:\s*(?:\.balign \d+|\.quad [^\n]*)?\n)*"
                     r"\s*\.long ([0-9,]+)\n").match(text, start + 1)
    if not row or "\n.globl" in text[start:row.start(1)]:
        fail(module + ": mono_aot_file_info has no integer block where expected")
    fields = [int(v) for v in row.group(1).split(",")]
    nmethods, nextra = fields[NMETHODS_FIELD], fields[NEXTRA_FIELD]
    if nmethods != table_first_int(text, "method_info_offsets") or rows > nmethods:
        fail(module + ": method-table size %d does not fit the method-information table or the "
             "assembly's %d methods" % (nmethods, rows))

    appended = nmethods - rows
    if nextra <= appended:
        return
    fields[NEXTRA_FIELD] = appended
    begin, end = row.span(1)
    text = text[:begin] + ",".join(str(v) for v in fields) + text[end:]
    with open(module, "w") as out:
        out.write(text)
    print("aot_method_table_fixup: %s: extra-method count %d -> %d (%d methods, table of %d)"
          % (module, nextra, appended, rows, nmethods))


if __name__ == "__main__":
    main()
