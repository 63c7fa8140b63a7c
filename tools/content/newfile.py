"""New output files made as any new file is: 0666 less the umask (0644 under
the usual 022), so that every account can read a built game.  A private
temporary file (tempfile.mkstemp, 0600) renamed into place would keep its
mode."""

import os
import secrets


def create_temp(folder, suffix=""):
    """A new empty file of a name of its own in folder, open for writing:
    (descriptor, path)."""
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_CLOEXEC", 0)
    while True:
        path = os.path.join(folder, ".tmp-" + secrets.token_hex(8) + suffix)
        try:
            return os.open(path, flags, 0o666), path
        except FileExistsError:
            continue
