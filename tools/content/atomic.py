"""Writes output files through a temporary file in the same folder, renamed
into place, so a failed or interrupted run never leaves a partial file.
The files are readable by every account under the usual umask (newfile.py)."""

import io
import os
import subprocess

import numpy as np
from PIL import Image

from newfile import create_temp


def write_bytes(path, data):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, tmp = create_temp(folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def encode_image(img, ext):
    """img: RGBA PIL image.  Bytes of the file in the format of ext."""
    buf = io.BytesIO()
    if ext == ".png":
        img.save(buf, "PNG", compress_level=6)
    elif ext == ".jpg":
        img.convert("RGB").save(buf, "JPEG", quality=92, subsampling=0)
    elif ext == ".jp2":
        opaque = img.getextrema()[3][0] == 255
        (img.convert("RGB") if opaque else img).save(buf, "JPEG2000", irreversible=False)
    elif ext == ".bmp":
        img.convert("RGB").save(buf, "BMP")
    elif ext == ".gif":
        img.save(buf, "GIF")
    else:
        raise ValueError("no writer for %s" % ext)
    return buf.getvalue()


def alpha_mask(img):
    """The picture's alpha as a grey image (white = opaque)."""
    return img.getchannel("A")


def write_ogg(path, samples, rate, serial):
    """samples: float array (n,) or (n, 2) in -1..1; encoded with oggenc."""
    data = np.clip(samples, -1.0, 1.0)
    pcm = (data * 32767.0).astype("<i2")
    channels = 1 if pcm.ndim == 1 else pcm.shape[1]
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, tmp = create_temp(folder, ".ogg")
    os.close(fd)
    try:
        subprocess.run(["oggenc", "-Q", "-r", "-B", "16", "-C", str(channels), "-R", str(rate), "-q", "4",
                        "-s", str(serial), "-o", tmp, "-"], input=pcm.tobytes(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.replace(tmp, path)
    except subprocess.CalledProcessError as e:
        raise RuntimeError("oggenc failed: %s" % e.stderr.decode(errors="replace").strip())
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)
