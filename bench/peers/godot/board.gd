extends Node2D
# The three-way bench scene in the peer engine: the board of ../scripts/PeerBoardScene.cs placed by
# the same numbers, from the pictures the engine wrote as PNG (PEERS_PICTURES, a folder), each a
# Sprite with a linear, clamped texture without mipmaps. Times PEERS_RUNS runs of PEERS_FRAMES
# frames after PEERS_WARMUP (the wall time from one _process call to the next: a whole iteration,
# drawing and swap included), prints "godot run <i> ms_per_frame=<ms>" a run, then quits.
# PEERS_HOLD=F keeps the scene at frame F; PEERS_PNG=path writes the last frame drawn.

const DIGITS = 8
const CELL_W = 32
const CELL_H = 48
const CYCLE = 40
const TILE_SIZE = 140.0
const PITCH = 152.0
const BOARD_X = 22.0
const BOARD_Y = 442.0
const SWING = 18.0
const BOX_X = [40, 330, 40]
const BOX_Y = [90, 90, 250]
const BOX_W = [270, 270, 560]

var tiles = []
var digit_sprites = []
var frame = 0
var hold = -1
var frames = 600
var runs = 5
var warmup = 60
var png_path = ""
var calls = 0
var run_start = 0
var results = []

func env_int(name, fallback):
	var v = OS.get_environment(name)
	return int(v) if v != "" else fallback

func picture(folder, name):
	var file = File.new()
	if file.open(folder.plus_file(name), File.READ) != OK:
		printerr("godot: cannot read ", folder.plus_file(name))
		get_tree().quit(1)
		return null
	var image = Image.new()
	image.load_png_from_buffer(file.get_buffer(file.get_len()))
	file.close()
	var texture = ImageTexture.new()
	texture.create_from_image(image, Texture.FLAG_FILTER)
	return texture

func sprite(texture):
	var s = Sprite.new()
	s.centered = false
	s.texture = texture
	add_child(s)
	return s

func _ready():
	var folder = OS.get_environment("PEERS_PICTURES")
	frames = env_int("PEERS_FRAMES", frames)
	runs = env_int("PEERS_RUNS", runs)
	warmup = env_int("PEERS_WARMUP", warmup)
	hold = env_int("PEERS_HOLD", -1)
	png_path = OS.get_environment("PEERS_PNG")
	sprite(picture(folder, "background.png"))
	for i in range(16):
		var s = sprite(picture(folder, "tile_%02d.png" % (i + 1)))
		s.scale = Vector2(TILE_SIZE / 128.0, TILE_SIZE / 128.0)
		tiles.append(s)
	var atlas = picture(folder, "digits.png")
	for k in range(BOX_X.size()):
		for d in range(DIGITS):
			var s = sprite(atlas)
			s.region_enabled = true
			s.position = Vector2(BOX_X[k] + (BOX_W[k] - DIGITS * CELL_W) * 0.5 + d * CELL_W, BOX_Y[k] + 70.0)
			digit_sprites.append(s)
	print("godot: ", VisualServer.get_video_adapter_name(), ", driver ", OS.get_current_video_driver(), " (1 is GLES2)")
	place(0)

func place(f):
	var turn = (f / CYCLE) % 4
	var swing = SWING * sin(PI * float(f % CYCLE) / CYCLE)
	var dx = swing if turn == 0 else (-swing if turn == 2 else 0.0)
	var dy = swing if turn == 1 else (-swing if turn == 3 else 0.0)
	for i in range(16):
		tiles[i].position = Vector2(BOARD_X + (i % 4) * PITCH + dx, BOARD_Y + (i / 4) * PITCH + dy)
	var values = [f * 29 + 2048, 87654321 - f * 13, f / CYCLE]
	for k in range(values.size()):
		var v = values[k]
		for d in range(DIGITS - 1, -1, -1):
			digit_sprites[k * DIGITS + d].region_rect = Rect2((v % 10) * CELL_W, 0, CELL_W, CELL_H)
			v = v / 10

func _process(_delta):
	var now = OS.get_ticks_usec()
	if calls == warmup:
		run_start = now
	elif calls > warmup and (calls - warmup) % frames == 0:
		results.append((now - run_start) / 1000.0 / frames)
		print("godot run %d ms_per_frame=%.4f" % [results.size(), results[-1]])
		run_start = now
		if results.size() == runs:
			set_process(false)
			finish()
			return
	calls += 1
	frame += 1
	place(hold if hold >= 0 else frame)

func finish():
	if png_path != "":
		yield(VisualServer, "frame_post_draw")
		var image = get_viewport().get_texture().get_data()
		image.flip_y()
		image.save_png(png_path)
	get_tree().quit()
