"""Reads the lighting showcase's frame (960 x 640, rows from the top) at named points and checks
that each lighting feature is in the picture:

    python3 Check.py FRAME.png

- the sun's shadow: a light floor tile in the front right pillar's shadow reads the ambient (and
  the lamps) alone, one beside the shadow the sun as well, each as computed from the scene's values;
- a coloured pool: the floor under the green lamp reads the light computed for it, green far above
  red and blue;
- halos: above the blue and the amber bulbs each halo's glow (its colour times its fall-off) is
  there on top of what lies behind, in the lamp's colour;
- the spot: the floor where it aims reads far more, and cooler, than the other lights give there;
- the sky beyond the walls keeps the camera's clear colour.

The points are world points projected through the camera at the frame's time, with the camera's
path, the lights' circles and the materials imported from make_scene.py (the layout the scene was
written from). A floor spot the figures cannot be computed for at that time (under a halo on
screen, in the spot's cone, not a light tile's centre) is refused, so a changed layout shows here.
Prints every point with its colour; exits 1 when one is not as expected."""
import math
import sys

import make_scene as scene
from quarn_checks import png as png_pixels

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

    def clear_of_halos(p):
        """Whether p's pixel lies outside every halo's square on screen (a halo is as wide each way
        as the halo strength times the light's range)."""
        x, y = camera.pixel(p)
        for l in scene.POINT_LIGHTS:
            if not l.get("halo", True):
                continue
            c = lamps[l["name"]]
            reach = scene.HALO_STRENGTH * l["range"]
            edge = camera.pixel(tuple(c[i] + reach * camera.right[i] for i in range(3)))
            hx, hy = camera.pixel(c)
            if max(abs(x - hx), abs(y - hy)) <= abs(edge[0] - hx) + 2:
                return False
        return True

    def light_tile(p):
        return (math.floor(p[0]) + math.floor(p[2])) % 2 == 1 and p[0] % 1 == 0.5 and p[2] % 1 == 0.5

    def nearest_light_tile(p):
        """The centre of the light tile nearest p (tile centres at half units)."""
        best = None
        for dx in (-1, 0, 1):
            for dz in (-1, 0, 1):
                q = (math.floor(p[0]) + 0.5 + dx, 0.0, math.floor(p[2]) + 0.5 + dz)
                if light_tile(q) and (best is None or dot(sub(q, p), sub(q, p)) < dot(sub(best, p), sub(best, p))):
                    best = q
        return best

    def fair_floor(what, p, spot=False):
        """Refuses a floor spot the figures cannot be computed for at this time: not a light tile's
        centre, under a halo on screen, or (unless the spot is what is checked) in the spot's cone."""
        nonlocal failures
        if light_tile(p) and clear_of_halos(p) and (spot or not in_spot_cone(p, 1.1)):
            return True
        failures += 1
        print(f"BAD  {what}: the floor spot {p} is not a light tile's centre clear of the halos"
              f"{'' if spot else ' and the spot'} at t {TIME:.3f}; move it")
        return False

    # 1. The sun's shadow: the front right pillar's shadow runs from its foot into the room; a light
    # tile inside it reads the ambient (and the green lamp) alone, one beside it the sun as well.
    shadowed_spot, open_spot = (6.5, 0.0, -0.5), (6.5, 0.0, 1.5)
    if fair_floor("the shadow", shadowed_spot) and fair_floor("the open floor", open_spot):
        dark, lit = floor_colour(shadowed_spot, True), floor_colour(open_spot, False)
        if min(lit[i] - dark[i] for i in range(3)) < 50:
            failures += 1
            print(f"BAD  the sun lifts the open spot only to {lit} over {dark}: too little to tell a shadow")
        check("floor in the pillar's shadow", shadowed_spot, *near(dark, 8))
        check("floor beside the shadow", open_spot, *near(lit, 8))

    # 2. The green lamp's pool (the one lamp without a halo): the light tile nearest its foot
    # reads the sun, the ambient and the lamps as computed, green far above red and blue.
    green = lamps["Green Lamp"]
    pool = nearest_light_tile((green[0], 0.0, green[2]))
    if fair_floor("the green pool", pool):
        want = floor_colour(pool, False)
        check("floor under the green lamp", pool,
              lambda c: all(abs(c[i] - want[i]) <= 10 for i in range(3)) and c[1] >= c[0] + 60 and c[1] >= c[2] + 60,
              f"{tuple(round(v) for v in want)} +- 10, green at least 60 above red and blue")

    # 3. Halos: 0.6 units above the blue and the amber bulbs the halo adds its colour (the light's
    # colour times the halo strength and the intensity) times the fall-off 1 - r^2, r the offset
    # over the halo's reach (the strength times the range); whatever lies behind adds to that, and
    # the halo's own colour leads by far.
    for name, lead, others in (("Blue Lamp", 2, (0, 1)), ("Amber Lamp", 0, (2,))):
        l = next(x for x in scene.POINT_LIGHTS if x["name"] == name)
        bulb = lamps[name]
        above = tuple(bulb[i] + 0.6 * camera.up[i] for i in range(3))
        fall = 1 - (0.6 / (scene.HALO_STRENGTH * l["range"])) ** 2
        glow = tuple(255 * min(1.0, l["colour"][i] * scene.HALO_STRENGTH * l["intensity"]) * fall for i in range(3))
        check(f"halo above the {name.lower()}", above,
              lambda c, g=glow, k=lead, o=others: all(c[i] >= g[i] - 8 for i in range(3)) and all(c[k] >= c[j] + 60 for j in o),
              f"at least the glow {tuple(round(v) for v in glow)} - 8, channel {lead} 60 above {others}")

    # 4. The spot: the light tile nearest where it aims reads at least 50 levels more in every
    # channel than the sun, the ambient and the lamps give there, and the light added is cool.
    target = nearest_light_tile(aim)
    if fair_floor("the spot's pool", target, spot=True):
        base = floor_colour(target, False)
        want = tuple(min(255.0, v + 50) for v in base)
        check("floor where the spot aims", target,
              lambda c: all(c[i] >= want[i] - 0.5 for i in range(3)) and c[2] - base[2] >= c[0] - base[0],
              f"at least {tuple(round(v) for v in want)}, more blue added than red (without the spot "
              f"{tuple(round(v) for v in base)})")

    # 5. The sky beyond the walls keeps the camera's clear colour.
    check("sky above the left wall", (160, 20), *near((5, 5, 13), 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
