"""Writes a build output so that a failed or interrupted build never leaves half a file behind."""

import os
import tempfile


def write_atomically(path, write):
    """Calls write with a temporary path beside path, then moves what it wrote over path."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    handle, partial = tempfile.mkstemp(dir=folder, suffix=os.path.splitext(path)[1])
    os.close(handle)
    try:
        write(partial)
        os.chmod(partial, 0o644)
        os.replace(partial, path)
    finally:
        if os.path.exists(partial):
            os.remove(partial)
