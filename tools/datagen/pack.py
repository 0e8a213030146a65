"""Zip packs that come out byte for byte the same on every run: sorted entries,
one fixed date, fixed modes and the same compression for every file."""
import io
import zipfile

FIXED_DATE = (2020, 1, 1, 0, 0, 0)


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    """entries: {name: bytes} or (name, bytes[, method]) tuples; written sorted by name."""
    items = list(entries.items()) if isinstance(entries, dict) else list(entries)
    items = [(e[0], e[1], e[2] if len(e) > 2 else method) for e in items]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, data, how in sorted(items, key=lambda e: e[0]):
            info = zipfile.ZipInfo(name, date_time=FIXED_DATE)
            info.compress_type = how
            info.create_system = 3
            info.external_attr = (0o40755 if name.endswith("/") else 0o100644) << 16
            z.writestr(info, data, compresslevel=9 if how == zipfile.ZIP_DEFLATED else None)
    return buf.getvalue()
