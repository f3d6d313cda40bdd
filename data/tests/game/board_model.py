"""An independent model of one move on the 4 x 4 board, to check the game's log: cells are a list
of 16 values, rows top to bottom, each left to right, -1 empty. Directions: 0 up, 1 right, 2 down,
3 left. Tiles nearest the wall they move toward go first; an equal tile merges once per move."""

STEPS = {0: (0, -1), 1: (1, 0), 2: (0, 1), 3: (-1, 0)}
LETTERS = {"U": 0, "R": 1, "D": 2, "L": 3}


def move(cells, direction):
    """(new cells, score gained, changed) for one move."""
    grid = {(i % 4, i // 4): v for i, v in enumerate(cells)}
    dx, dy = STEPS[direction]
    # Order along the motion: cells nearest the wall first.
    order = sorted(grid, key=lambda c: -(c[0] * dx + c[1] * dy))
    merged = set()
    gained = 0
    for (x, y) in order:
        v = grid[(x, y)]
        if v == -1:
            continue
        cx, cy = x, y
        while True:
            nx, ny = cx + dx, cy + dy
            if not (0 <= nx < 4 and 0 <= ny < 4):
                break
            if grid[(nx, ny)] == -1:
                cx, cy = nx, ny
                continue
            if grid[(nx, ny)] == v and (nx, ny) not in merged:
                cx, cy = nx, ny
            break
        if (cx, cy) == (x, y):
            continue
        if grid[(cx, cy)] == v:
            grid[(cx, cy)] = 2 * v
            merged.add((cx, cy))
            gained += 2 * v
        else:
            grid[(cx, cy)] = v
        grid[(x, y)] = -1
    out = [grid[(i % 4, i // 4)] for i in range(16)]
    return out, gained, out != list(cells)


def stuck(cells):
    return all(not move(cells, d)[2] for d in range(4))
