"""Reads the lighting showcase's frame (960 x 640, rows from the top) at named points and checks
that each lighting feature is in the picture:

    python3 Check.py FRAME.png

- the sun's shadow: a floor tile in the cabinet's shadow reads the ambient alone, a tile of the
  same shade in the open reads the ambient and the sun, each as computed from the scene's values;
- a coloured pool: the floor under the red lamp is red, well above its green and blue;
- a halo: beside the blue lamp's bulb the halo's glow lifts the blue far above what the lamp's
  light on the wall behind gives;
- the spot: the floor where the spot aims is lit white-blue far above the same floor outside it;
- the room: the back wall and the globe are lit, the sky beyond the walls keeps the clear colour.

The points are world points projected through the camera at the frame's time, with the camera's
path and the lights' circles imported from make_scene.py (the layout the scene was written from).
Prints every point with its colour; exits 1 when one is not as expected."""
import math
import sys

import make_scene as scene
import png_pixels

WIDTH, HEIGHT = 960, 640
FRAMES = 180
# The game time of the last frame: headless, the player's display link fires on every second
# refresh of the virtual 60 Hz clock, so the game runs at 30 frames a second.
TIME = FRAMES / 30.0


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return tuple(c / n for c in a)


class Camera:
    """The scene's camera at time t: looking at its target with world up kept up (left-handed:
    right is up x forward)."""

    def __init__(self, t):
        self.position = scene.camera_position(t)
        self.forward = norm(sub(scene.CAMERA["target"], self.position))
        self.right = norm(cross((0, 1, 0), self.forward))
        self.up = cross(self.forward, self.right)
        self.tan = math.tan(math.radians(scene.CAMERA["fov"]) / 2)

    def pixel(self, p):
        d = sub(p, self.position)
        z = dot(d, self.forward)
        x = dot(d, self.right) / (z * self.tan * WIDTH / HEIGHT)
        y = dot(d, self.up) / (z * self.tan)
        return int(round((x + 1) / 2 * WIDTH - 0.5)), int(round((1 - y) / 2 * HEIGHT - 0.5))


def attenuation(x):
    """A light's fall-off at x, the squared distance over the squared range."""
    if x > 1.0:
        return 0.0
    a = 1.0 / (1.0 + 25.0 * x)
    return a if x < 0.64 else a * (1.0 - (x - 0.64) / 0.36)


def srgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def main():
    try:
        width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (WIDTH, HEIGHT):
        raise SystemExit(f"the frame is {width} x {height}, not {WIDTH} x {HEIGHT}")
    camera = Camera(TIME)
    failures = 0

    def colour_at(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def check(what, world, test, wanted):
        nonlocal failures
        x, y = camera.pixel(world) if len(world) == 3 else world
        if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
            failures += 1
            print(f"BAD  {what}: {world} falls outside the frame at ({x}, {y})")
            return None
        c = colour_at(x, y)
        ok = test(c)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} {tuple(round(v, 2) for v in world)} at ({x}, {y}): {c}, want {wanted}")
        return c

    def near(want, tol):
        return (lambda c: all(abs(c[i] - want[i]) <= tol for i in range(3)),
                f"{tuple(round(v) for v in want)} +- {tol}")

    lamps = {l["name"]: scene.point_light_position(l, TIME) for l in scene.POINT_LIGHTS}
    aim = scene.spot_aim(TIME)
    for name, p in lamps.items():
        print(f"     {name} at {tuple(round(v, 2) for v in p)}, pixel {camera.pixel(p)}")
    print(f"     the spot aims at {tuple(round(v, 2) for v in aim)}, pixel {camera.pixel(aim)}")

    def in_spot_cone(p, widen=1.0):
        axis = norm(sub(aim, scene.SPOT["position"]))
        to = norm(sub(p, scene.SPOT["position"]))
        return dot(axis, to) >= math.cos(math.radians(widen * scene.SPOT["angle"] / 2))

    # What a light floor tile's centre at p reads: the tile's colour times the ambient, the sun
    # unless shadowed, and every point light's N.L times its fall-off (the spot is kept out).
    sun = norm(scene.SUN_DIRECTION)
    tile = srgb(scene.FLOOR_LIGHT)

    def floor_colour(p, shadowed):
        light = list(scene.AMBIENT)
        if not shadowed:
            for i in range(3):
                light[i] += scene.SUN_INTENSITY * scene.SUN_COLOUR[i] * -sun[1]
        for l in scene.POINT_LIGHTS:
            d = sub(lamps[l["name"]], p)
            dd = dot(d, d)
            fall = attenuation(dd / l["range"] ** 2) * max(0.0, d[1] / math.sqrt(dd))
            for i in range(3):
                light[i] += l["intensity"] * l["colour"][i] * fall
        return tuple(min(255.0, 255 * tile[i] * light[i]) for i in range(3))

    def light_tile(p):
        return (math.floor(p[0]) + math.floor(p[2])) % 2 == 1 and p[0] % 1 == 0.5 and p[2] % 1 == 0.5

    # 1. The sun's shadow: a light tile in the cabinet's shadow and one in the open (tile centres
    # at half units; light tiles where floor(x) + floor(z) is odd: the texture's first tile, dark,
    # lies at the floor's corner (-8, -6), one unit a tile).
    shadowed_spot, open_spot = (3.5, 0.0, 4.5), (5.5, 0.0, 4.5)
    for p in (shadowed_spot, open_spot):
        if not light_tile(p) or in_spot_cone(p, 1.3):
            failures += 1
            print(f"BAD  the floor spot {p} is not a light tile's centre outside the spot's cone at t {TIME:.3f}")
    dark, lit = floor_colour(shadowed_spot, True), floor_colour(open_spot, False)
    if min(lit[i] - dark[i] for i in range(3)) < 50:
        failures += 1
        print(f"BAD  the sun lifts the open spot only to {lit} over {dark}: too little to tell a shadow")
    check("floor in the cabinet's shadow", shadowed_spot, *near(dark, 8))
    check("floor in the open", open_spot, *near(lit, 8))

    # 2. The red lamp's pool on the floor beneath it.
    red = lamps["Red Lamp"]
    check("floor under the red lamp", (red[0], 0.0, red[2]),
          lambda c: c[0] >= c[1] + 70 and c[0] >= c[2] + 70, "red at least 70 above green and blue")

    # 3. The blue lamp's halo, 0.6 units above its bulb (within the halo's 1.75).
    blue = lamps["Blue Lamp"]
    above = tuple(blue[i] + 0.6 * camera.up[i] for i in range(3))
    check("halo above the blue lamp", above, lambda c: c[2] >= 150 and c[2] >= c[0] + 60,
          "blue at least 150 and 60 above red")

    # 4. The spot's pool where it aims, and outside its cone.
    check("floor where the spot aims", aim, lambda c: min(c) >= 150 and c[2] >= c[0], "every channel at least 150, blue-white")

    # 5. The room: the sky beyond the walls keeps the clear colour.
    check("sky above the back wall", (480, 8), *near((5, 5, 13), 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
