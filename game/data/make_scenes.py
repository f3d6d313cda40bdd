#!/usr/bin/env python3
"""Writes the game's scene sources from one description: game/data/art.yaml (the sprite atlas and
the sounds, drawn and mixed by the data builder), game/data/mainData.yaml (the settings managers and the
title scene), game/data/prefabs.yaml (tiles and effects) and game/data/Game.yaml (the game scene).
Run it after changing the layout below; the build reads the YAML files it writes.

Layout units are pixels of the 640 x 1136 reference screen over its half width: the game's
Layout.unitsPerPixel turns them into world units (640 units = half the view width). Sprites are
drawn at one texture pixel per screen pixel of a 640-pixel-wide screen: two layout units each."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
S = 0.5634 / 640.0          # world units per layout unit on a tall screen
PPM = 1.0 / (2 * S)         # texture pixels per world unit
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
ART = "gameart.assets"

INK = "#36404f"
PAPER = "#f6f3ea"
TILE_COLORS = {2: "#cfe6fa", 4: "#9fd0f5", 8: "#72cbc6", 16: "#66c780", 32: "#9ccc4d", 64: "#e6cc40",
               128: "#fba640", 256: "#f5784d", 512: "#e65973", 1024: "#b359bf", 2048: "#fad61a"}


def r(v):
    return round(v, 6)


def w(v):
    """Layout units to world units."""
    return r(v * S)


# ---- The atlas: every sprite, drawn at build time -------------------------------------------------
# Three atlases, each within 1024 x 1024: the small pictures, the title's panels, the boxes.
atlases = {"GameArt": [], "GamePanels": [], "GameBoxes": []}


def image(name, size, layers, atlas="GameArt"):
    atlases[atlas].append((name, size, layers))
    return (atlas, len(atlases[atlas]) - 1)


def text(t, size, color, rect=None):
    layer = {"text": t, "font": FONT, "size": size, "color": color}
    if rect:
        layer["rect"] = rect
    return layer


def rounded(x, y, wd, ht, radius, color, frame=None, frameColor=None):
    layer = {"roundRect": [x, y, wd, ht], "radius": radius, "color": color}
    if frame:
        layer["frame"] = frame
        layer["frameColor"] = frameColor
    return layer


TILE = (100, 131)
tile_sprite = {}
for v, c in TILE_COLORS.items():
    digits = len(str(v))
    size = {1: 60, 2: 54, 3: 42, 4: 32}[digits]
    ink = INK if v in (2, 4, 2048) else "#ffffff"
    tile_sprite[v] = image("tile%d" % v, TILE, [rounded(0, 0, TILE[0], TILE[1], 12, c, 2, "#00000022"),
                                               {"gradient": [0, 0, TILE[0], 40], "top": [1, 1, 1, 0.35],
                                                "bottom": [1, 1, 1, 0], "radius": 12},
                                               text(str(v), size, ink, [0, 0, TILE[0], TILE[1]])])

DIGITS = {"s": (30, 46, 40, INK), "g": (36, 56, 50, INK), "b": (22, 34, 30, "#d48a00")}
for prefix, (dw, dh, size, color) in DIGITS.items():
    for d in range(10):
        image("%s%d" % (prefix, d), (dw, dh), [text(str(d), size, color, [0, 0, dw, dh])])

board_back = image("boardBack", (457, 594), [rounded(0, 0, 457, 594, 18, "#4b5a70")], "GameBoxes")
cell = image("cell", (104, 135), [rounded(0, 0, 104, 135, 12, "#64738a")])
dim = image("dim", (16, 16), [{"fill": [0.05, 0.07, 0.12, 0.62]}])
spark = image("spark", (120, 20), [rounded(0, 0, 120, 20, 10, [1, 1, 1, 0.7])])


# The board screen's header: the running score and the best side by side, left of the pause button.
HEAD = (210, 100)


def head_box(name, label):
    return image(name, HEAD, [rounded(0, 0, HEAD[0], HEAD[1], 16, "#e6e0d1"), text(label, 22, "#8a93a3", [0, 8, HEAD[0], 26])],
                 "GameBoxes")


score_head = head_box("scoreHead", "SCORE")
best_head = head_box("bestHead", "BEST")


def button(name, label, wd=180, ht=70, color="#4b5a70", ink="#ffffff", size=30):
    return image(name, (wd, ht), [rounded(0, 0, wd, ht, 18, color, 3, "#00000030"), text(label, size, ink, [0, 0, wd, ht])])


pause_button = image("pauseButton", (70, 70), [rounded(0, 0, 70, 70, 16, "#4b5a70"), rounded(22, 18, 9, 34, 3, "#ffffff"),
                                               rounded(39, 18, 9, 34, 3, "#ffffff")])
buttons = {n: button(n, t) for n, t in [("resume", "Resume"), ("restart", "Restart"), ("home", "Home"), ("share", "Share"),
                                         ("rank", "Rank"), ("review", "Review"), ("again", "Again"), ("help", "Help"),
                                         ("next", "Next"), ("play", "Play")]}
buttons["start"] = button("start", "Start", 300, 96, "#f5784d", size=44)
# The pause box covers the whole board and leaves the header free; the keys of a desktop under
# its buttons.
PAUSE_BOX = (460, 715)
pause_box = image("pauseBox", PAUSE_BOX, [rounded(0, 0, PAUSE_BOX[0], PAUSE_BOX[1], 26, PAPER, 4, "#4b5a70"),
                                          text("PAUSED", 44, INK, [0, 8, PAUSE_BOX[0], 60]),
                                          text("Arrow keys or W A S D slide,", 24, "#6b7485", [0, 570, PAUSE_BOX[0], 34]),
                                          text("Esc or P pauses and resumes.", 24, "#6b7485", [0, 610, PAUSE_BOX[0], 34])],
                  "GameBoxes")
# The banner covers the board screen's header whole: no digit of it shows beside the banner.
BANNER = (460, 112)
banner = image("overBanner", BANNER, [rounded(0, 0, BANNER[0], BANNER[1], 24, "#fad61a", 4, "#c9a400"),
                                      text("GAME OVER", 52, INK, [0, 0, BANNER[0], BANNER[1]])])
OVER_BOX = (250, 150)


def box(name, label):
    return image(name, OVER_BOX, [rounded(0, 0, OVER_BOX[0], OVER_BOX[1], 22, PAPER, 4, "#4b5a70"),
                                  text(label, 28, "#8a93a3", [0, 8, OVER_BOX[0], 36])], "GameBoxes")


score_box = box("scoreBox", "SCORE")
best_box = box("bestBox", "BEST")
new_best = image("newBest", (120, 44), [rounded(0, 0, 120, 44, 14, "#e65973"), text("NEW!", 26, "#ffffff", [0, 0, 120, 44])])
# The logo is narrower than a help page, which covers it whole; the logo and both pages share one
# 1024 x 1024 atlas.
logo = image("logo", (480, 250), [rounded(0, 0, 480, 250, 36, "#fad61a", 5, "#c9a400"), text("Purrlo", 62, INK, [0, 12, 480, 96]),
                                   text("2048", 106, INK, [0, 96, 480, 146])], "GamePanels")


# A help page covers the whole title (the logo and its buttons); a line is its text and font size.
PAGE = (500, 700)


def page(name, lines, color):
    layers = [rounded(0, 0, PAGE[0], PAGE[1], 30, color, 4, "#4b5a70")]
    for i, (line, size) in enumerate(lines):
        if line:
            layers.append(text(line, size, INK, [0, 40 + i * 60, PAGE[0], 60]))
    return image(name, PAGE, layers, "GamePanels")


page1 = page("help1", [("HOW TO PLAY", 40), ("", 0), ("Swipe to slide", 40), ("every tile.", 40), ("", 0),
                       ("On a desktop, press", 32), ("the arrow keys", 32), ("or W A S D.", 32)], "#cfe6fa")
page2 = page("help2", [("Equal tiles", 40), ("merge into one.", 40), ("", 0), ("Make a 2048!", 40), ("", 0),
                       ("Esc or P pauses.", 32)], "#fde9a6")


def yaml_value(v, indent):
    if isinstance(v, dict):
        return "{" + ", ".join("%s: %s" % (k, yaml_value(x, indent)) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(yaml_value(x, indent) for x in v) + "]"
    if isinstance(v, str):
        return '"%s"' % v
    return str(r(v) if isinstance(v, float) else v)


# ---- Sounds ----------------------------------------------------------------------------------------
def clip(name, length, notes, volume=1.0):
    out = "  - class: AudioClip\n    id: %s\n    name: %s\n    audio:\n      sampleRate: 22050\n      length: %s\n" % (name, name, length)
    out += "      volume: %s\n      notes:\n" % volume
    for n in notes:
        out += "        - " + yaml_value(n, 8) + "\n"
    return out


def note(f, start, length, wave="sine", volume=0.5, **more):
    n = {"frequency": f, "start": start, "length": length, "wave": wave, "volume": volume}
    n.update(more)
    return n


music_notes = []
melody = [523, 659, 784, 659, 587, 740, 880, 740, 523, 659, 784, 1047, 988, 784, 659, 587]
for i, f in enumerate(melody):
    music_notes.append(note(f, i * 0.25, 0.22, "triangle", 0.25, release=0.08))
for i, f in enumerate([131, 147, 131, 165]):
    music_notes.append(note(f, i * 1.0, 0.95, "sine", 0.3, release=0.2))
sounds = [
    clip("music", 4.0, music_notes, 0.8),
    clip("click", 0.06, [note(1200, 0, 0.04, "square", 0.3, to=800, release=0.02)]),
    clip("move", 0.12, [note(300, 0, 0.1, "noise", 0.25, release=0.06)]),
    clip("merge", 0.2, [note(660, 0, 0.08, "triangle", 0.5), note(990, 0.07, 0.12, "triangle", 0.5, release=0.05)]),
    clip("appear", 0.08, [note(880, 0, 0.06, "sine", 0.35, to=1320, release=0.03)]),
    clip("newBest", 0.7, [note(f, i * 0.12, 0.2, "square", 0.3, release=0.05) for i, f in enumerate([523, 659, 784, 1047])]
         + [note(1047, 0.48, 0.2, "triangle", 0.4, release=0.1)]),
    clip("win", 1.2, [note(f, i * 0.15, 0.3, "triangle", 0.45, release=0.1) for i, f in enumerate([392, 523, 659, 784, 1047])]
         + [note(1568, 0.75, 0.4, "sine", 0.4, release=0.2, decay=0.3)]),
    clip("bonus", 0.25, [note(1568, 0, 0.08, "square", 0.25), note(2093, 0.06, 0.16, "square", 0.25, release=0.08, decay=0.1)]),
]

art = ["# The game's pictures and sounds, made by the data builder (written by make_scenes.py): three sprite",
       "# atlases (tiles, digits and buttons; the title's panels; the boxes) drawn with FreeType and packed with the",
       "# engine's packer, and the clips mixed as 16-bit PCM WAV. Sprites are drawn at one pixel per",
       "# screen pixel of a 640-pixel-wide screen.",
       "objects:"]
for atlas, entries in atlases.items():
    # Nothing reads an atlas's pixels after its upload: the player keeps no copy of them.
    art += ["  - atlas: %s" % atlas, "    maxSize: 1024", "    padding: 2", "    readable: false",
            "    pixelsPerMeter: %s" % r(PPM), "    images:"]
    for name, size, layers in entries:
        art.append("      - name: %s" % name)
        art.append("        size: %s" % yaml_value(list(size), 0))
        art.append("        layers:")
        for layer in layers:
            art.append("          - %s" % yaml_value(layer, 0))
art.append("".join(sounds).rstrip("\n"))
def catalog(atlas):
    return "{file: %s, id: %s/SkSpriteCatalog}" % (ART, atlas)


# ---- Scene objects --------------------------------------------------------------------------------
def sprite_object(name, index, pos=(0, 0), z=0.0, parent=None, active=True, scale=None, extra=()):
    lines = ["  - class: GameObject", "    name: %s" % name]
    if not active:
        lines.append("    fields: {m_IsActive: false}")
    lines.append("    components:")
    tf = "      - class: Transform"
    lines.append(tf)
    if parent:
        lines.append("        parent: %s" % parent)
    fields = "m_LocalPosition: [%s, %s, %s]" % (w(pos[0]), w(pos[1]), z)
    if scale:
        fields += ", m_LocalScale: [%s, %s, 1]" % scale
    lines.append("        fields: {%s}" % fields)
    if index is not None:
        lines += ["      - class: MeshFilter", "      - class: MeshRenderer",
                  "      - script: SkPlainSprite", "        fields: {collection: %s, spriteIndex: %d}" % (catalog(index[0]), index[1])]
    lines += list(extra)
    return "\n".join(lines)


def plain_object(name, pos=(0, 0), z=0.0, parent=None, active=True, extra=(), scale=None):
    return sprite_object(name, None, pos, z, parent, active, scale, extra)


def tap_button(name, index, target, method, pos, z, parent, size):
    half = (size[0], size[1])   # sprite pixels are two layout units: half size in layout units
    return sprite_object(name, index, pos, z, parent, extra=[
        "      - script: TapButton",
        "        fields: {target: %s, methodName: %s, centreSource: %s/Transform, pressedScale: 0.92, halfSize: [%d, %d]}"
        % (target, method, name, half[0], half[1])])


def number_display(name, prefix, spacing, alignment, pos, z, parent=None, extra=(), digit="{file: gameprefabs.assets, id: Digit}"):
    return plain_object(name, pos, z, parent, extra=[
        "      - script: NumberDisplay",
        "        fields: {spritePrefix: %s, digitPrefab: %s, spacing: %d, alignment: %d}"
        % (prefix, digit, spacing, alignment)] + list(extra))


CAMERA = """  - class: GameObject
    name: Main Camera
    fields: {m_Tag: 5}
    components:
      - class: Transform
        fields: {m_LocalPosition: [0, 0, -10]}
      - class: Camera
        fields:
          m_ClearFlags: 2
          m_BackGroundColor: [0.965, 0.953, 0.918, 1]
          orthographic: true
          orthographic size: 0.845
          near clip plane: 0.3
          far clip plane: 100
      - class: AudioListener
      - script: ScreenSetup
  - class: GameObject
    name: Sounds
    components:
      - class: Transform
      - script: SoundManager
        fields:
          music: {file: %s, id: music}
          click: {file: %s, id: click}
          move: {file: %s, id: move}
          merge: {file: %s, id: merge}
          newBest: {file: %s, id: newBest}
          win: {file: %s, id: win}
          spare1: {file: %s, id: appear}
          spare2: {file: %s, id: bonus}""" % ((ART,) * 8)

MANAGERS = """objects:
  - {class: PlayerSettings}
  - {class: InputManager}
  - class: BuildSettings
    fields:
      levels: [Title, Game]
  - {class: QualitySettings}
  - {class: TimeManager}
  - {class: TagManager}
  - {class: GraphicsSettings}
  - {class: DelayedCallManager}
  - {class: ResourceManager}
  - {class: AudioManager}
  # The shader name map: filled by the builder with every shader built above.
  - {class: ScriptMapper}
  # Its assembly names and script list are filled by the builder.
  - {class: MonoManager}
  # Settings of kits the game does not use, with their defaults: a global manager missing from
  # the file would be made from code at the start, with a console line that reads as a fault.
  - {class: PhysicsManager}
  - {class: MasterServerInterface}
  - {class: NavMeshLayers}
  - {class: Physics2DSettings}"""

# The title scene.
title = ["# Written by game/make_scenes.py. The global settings managers (each with its defaults unless",
         "# given here), then the title scene, which the player loads as its first level: the camera and",
         "# its layout, the sounds, the logo with the start, leaderboard and help buttons, and the two-page",
         "# help shown on the first launch.",
         MANAGERS, CAMERA,
         plain_object("Title", extra=["      - script: TitleScreen",
                                      "        fields: {helpPanel: Help, helpPage1: HelpPage1, helpPage2: HelpPage2}"]),
         sprite_object("Logo", logo, (0, 430), 0.5),
         tap_button("StartButton", buttons["start"], "Title", "OnStart", (0, -120), 0.5, None, (300, 96)),
         tap_button("RankButton", buttons["rank"], "Title", "OnRank", (-200, -330), 0.5, None, (180, 70)),
         tap_button("HelpButton", buttons["help"], "Title", "OnHelp", (200, -330), 0.5, None, (180, 70)),
         plain_object("Help", (0, 0), -2.0, active=False),
         sprite_object("HelpDim", dim, (0, 0), 0.0, "Help", scale=(44, 75)),
         sprite_object("HelpPage1", page1, (0, 0), -0.1, "Help"),
         tap_button("NextButton", buttons["next"], "Title", "OnNextPage", (0, -480), -0.1, "HelpPage1", (180, 70)),
         sprite_object("HelpPage2", page2, (1280, 0), -0.1, "Help"),
         tap_button("PlayButton", buttons["play"], "Title", "OnStart", (0, -480), -0.1, "HelpPage2", (180, 70))]

# The prefabs.
TILE_Z = 0.0
prefabs = ["# Written by game/make_scenes.py. The game scene's prefabs: one tile per value (2 to 2048, a colour",
           "# each), a digit for the number displays, the landing and bonus effects. Kept in an assets file",
           "# of their own: objects loaded from here belong to no scene, so they are instantiated, not woken.",
           "objects:"]
for v, index in tile_sprite.items():
    prefabs.append(sprite_object("Tile%d" % v, index, extra=["      - script: TileFlip"]))
prefabs.append(sprite_object("Digit", ("GameArt", [name for name, _, _ in atlases["GameArt"]].index("s0"))))
prefabs.append(sprite_object("SpawnEffect", spark, extra=["      - script: AutoDestroyShort"]))
prefabs.append(number_display("BonusEffect", "b", 44, 1, (0, 0), 0.0,
                              extra=["      - script: FloatingNumber", "      - script: AutoDestroy", "        fields: {delay: 2}"],
                              digit="Digit"))

# The game scene.
game = ["# Written by game/make_scenes.py. The game scene (level 1): the camera and its layout, the sounds,",
        "# the pause screen's behaviour, the score and the best, the board with its cells and cover, the",
        "# swipe detector, and the pause and game-over panels with their buttons. Start messages run in",
        "# this order.",
        "objects:", CAMERA,
        # Start messages run in the order of the scene's objects: the pause screen first (the state
        # becomes playing, the scores' key is read), then the score label (the score becomes 0) and
        # the best label, then the board, whose start line reports both.
        plain_object("Screens", extra=["      - script: PauseMenu", "        fields: {gameOverPanel: GameOver, pausePanel: PausePanel, pauseButton: PauseButton}"]),
        # The header: the score's box and the best's, each with its number display in front of it;
        # the best display follows the score once the score passes it.
        sprite_object("ScoreHead", score_head, (-246, 820), 0.6),
        number_display("Score", "s", 60, 1, (-246, 792), 0.5, extra=["      - script: ScoreLabel"]),
        sprite_object("BestHead", best_head, (206, 820), 0.6),
        number_display("Best", "s", 60, 1, (206, 792), 0.5, extra=["      - script: BestLabel"]),
        tap_button("PauseButton", pause_button, "Screens", "Pause", (540, 850), 0.5, None, (70, 70)),
        plain_object("Swipe", extra=["      - script: SwipeInput"]),
        plain_object("Board", (0, -120), 0.0, extra=[
            "      - script: GameBoard",
            "        fields:",
            "          cover: Cover",
            "          bonusEffectPrefab: {file: gameprefabs.assets, id: BonusEffect}",
            "          spawnEffectPrefab: {file: gameprefabs.assets, id: SpawnEffect}",
            "          tilePrefabs: [%s]" % ", ".join("{file: gameprefabs.assets, id: Tile%d}" % v for v in TILE_COLORS)]),
        sprite_object("BoardBack", board_back, (0, 0), 1.0, "Board")]
for y in range(4):
    for x in range(4):
        game.append(sprite_object("Cell%d%d" % (x, y), cell, (-1.5 * 222.6 + x * 222.6, 1.5 * 290.7 - y * 290.7), 0.8, "Board"))
# The cover: at game over it rises by half the view's height while it grows from nothing to its
# full height (GameBoard's game-over routine), so it lies flat on the bottom edge of a 640 x 960
# screen until then and ends over the whole view. Its sheet is the dim sprite, 16 pixels (32
# layout units) square, 44 x 64 times enlarged: a 1408 x 2048 sheet, wider and taller than the
# 1280 x 1920 screen, as the filtered half texel at a sheet's edge, 40 times enlarged, would
# otherwise leave a lighter band along the screen's edges.
game += [plain_object("Cover", (0, -960), -1.0, scale=(1, 0)),
         sprite_object("CoverSheet", dim, (0, 0), 0.0, "Cover", scale=(44, 64))]
# The pause panel: the box covers the board, below the header. Its buttons stay where a player's
# (and the tests') taps find them: Resume 460 layout units above the middle, each next 170 lower.
PAUSE_Y = -25
game += [plain_object("PausePanel", (0, 0), -3.0, active=False),
         sprite_object("PauseDim", dim, (0, 0), 0.0, "PausePanel", scale=(44, 75)),
         sprite_object("PauseBox", pause_box, (0, PAUSE_Y), -0.1, "PausePanel")]
for i, (name, method) in enumerate([("resume", "Resume"), ("restart", "OnRestart"), ("home", "OnHome"), ("share", "OnShare")]):
    game.append(tap_button(name.capitalize() + "Button", buttons[name], "Screens", method, (0, 460 - i * 170 - PAUSE_Y), -0.1, "PauseBox",
                           (180, 70)))
game.append(tap_button("RankButton", buttons["rank"], "Screens", "OnRank", (-110 * 2, 460 - 4 * 170 - PAUSE_Y), -0.1, "PauseBox", (180, 70)))
game.append(tap_button("ReviewButton", buttons["review"], "Screens", "OnReview", (110 * 2, 460 - 4 * 170 - PAUSE_Y), -0.1, "PauseBox",
                       (180, 70)))
# The game-over panel frames the board, which the game-over routine has shrunk to 0.7 about its
# middle (640 x 832 layout units, from 296 above the screen's middle to 536 below): the banner over
# the header, the score and best boxes side by side between the banner and the board, the buttons
# below the board and above the banner ad's 100 pixels at the bottom, which take the touches there.
# No part lies over the board, so its tiles (a winning 2048 in front of the cover) show whole.
game += [plain_object("GameOver", (0, 0), -4.0, active=False, extra=[
    "      - script: GameOverPanel",
    "        fields: {rising1: OverBanner, rising2: OverScoreBox, rising3: OverButtons, falling: OverBestBox,",
    "                 newBestMarker: NewBest, bestDisplay: BestDigits, scoreDisplay: ScoreDigits}"]),
    sprite_object("OverBanner", banner, (0, 820), -0.3, "GameOver"),
    sprite_object("OverScoreBox", score_box, (-270, 496), -0.1, "GameOver"),
    number_display("ScoreDigits", "g", 72, 1, (0, -30), -0.1, "OverScoreBox"),
    sprite_object("OverBestBox", best_box, (270, 496), -0.2, "GameOver"),
    number_display("BestDigits", "g", 72, 1, (0, -30), -0.1, "OverBestBox"),
    # On the best box's top right corner, right of its label and below the banner.
    sprite_object("NewBest", new_best, (230, 164), -0.2, "OverBestBox", active=False),
    plain_object("OverButtons", (0, -660), -0.1, "GameOver"),
    tap_button("AgainButton", buttons["again"], "Screens", "OnRestart", (-400, 0), -0.1, "OverButtons", (180, 70)),
    tap_button("OverHomeButton", buttons["home"], "Screens", "OnHome", (0, 0), -0.1, "OverButtons", (180, 70)),
    tap_button("OverShareButton", buttons["share"], "Screens", "OnShare", (400, 0), -0.1, "OverButtons", (180, 70))]


def write(path, parts):
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


write(os.path.join(HERE, "art.yaml"), art)
write(os.path.join(HERE, "mainData.yaml"), title)
write(os.path.join(HERE, "prefabs.yaml"), prefabs)
write(os.path.join(HERE, "Game.yaml"), game)
