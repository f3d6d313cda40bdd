"""Where a world point lands in a frame drawn by a perspective camera, as the checks of scenes with
a 3D camera read their pictures: the engine's left-handed frame (x right, y up, z forward), a camera
with no roll (its up lies in the plane of world up and its forward) and a vertical field of view.

  pitched(pitch)                                the forward of a camera turned `pitch` degrees down
                                                from looking along +z
  project(point, eye, forward, fov, size)       (x from the left, y from the top) of `point` in a
                                                frame of `size` (width, height), rounded to a pixel
"""
import math


def pitched(pitch):
    a = math.radians(pitch)
    return (0.0, -math.sin(a), math.cos(a))


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def project(point, eye, forward, fov, size):
    width, height = size
    f = _norm(forward)
    r = _norm(_cross((0.0, 1.0, 0.0), f))
    u = _cross(f, r)
    d = tuple(p - e for p, e in zip(point, eye))
    x, y, z = _dot(d, r), _dot(d, u), _dot(d, f)
    t = math.tan(math.radians(fov) / 2)
    nx = x / (z * t * width / height)
    ny = y / (z * t)
    return int(round((nx + 1) / 2 * width)), int(round((1 - ny) / 2 * height))
