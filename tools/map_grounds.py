"""The battle maps' grounds as the picture-making scripts draw them: seen from above with north up,
48 x 32 map units at two pixels a unit (96 x 64 pixels), the map's centre in the middle. The map
pictures (tools/make_pictures.py) put the sides' homes on them; the minimap grounds
(tools/make_interface_textures.py) show them as they are, under the minimap's markers.
"""

GRASS = (86, 128, 64)
DARK_GRASS = (64, 100, 50)
LIGHT_GRASS = (112, 150, 78)
SAND = (196, 178, 128)
WATER = (58, 112, 168)
ROCK = (128, 116, 104)
LIGHT_ROCK = (170, 160, 146)

WIDTH, HEIGHT = 96, 64


def canvas(width, height, colour):
    return [[tuple(colour) + (255,) for _ in range(width)] for _ in range(height)]


def band(pixels, inside, colour):
    """Paints every pixel for which inside(x, y) holds."""
    for y, row in enumerate(pixels):
        for x in range(len(row)):
            if inside(x, y):
                row[x] = tuple(colour) + (255,)


def disc(pixels, cx, cy, radius, colour):
    band(pixels, lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius, colour)


def px(x, z):
    """The pixel of map point (x, z), relative to the map's centre."""
    return int(48 + 2 * x), int(32 - 2 * z)


def arena():
    pixels = canvas(WIDTH, HEIGHT, GRASS)
    # The walled arena: a rim of rock around the open ground.
    band(pixels, lambda x, y: x < 3 or x > 92 or y < 3 or y > 60, ROCK)
    band(pixels, lambda x, y: (x // 8 + y // 8) % 2 == 0 and 3 <= x <= 92 and 3 <= y <= 60, DARK_GRASS)
    return pixels


def crossing():
    pixels = canvas(WIDTH, HEIGHT, GRASS)
    # The river from north-west to south-east, with the ford in the middle.
    band(pixels, lambda x, y: abs((y - 32) - 0.55 * (x - 48)) < 5, WATER)
    band(pixels, lambda x, y: abs((y - 32) - 0.55 * (x - 48)) < 5 and abs(x - 48) < 6, SAND)
    return pixels


def ridge():
    pixels = canvas(WIDTH, HEIGHT, GRASS)
    # The ridge across the map from south-west to north-east, with the pass through its top.
    band(pixels, lambda x, y: abs((y - 32) + 0.6 * (x - 48)) < 9, ROCK)
    band(pixels, lambda x, y: abs((y - 32) + 0.6 * (x - 48)) < 4, LIGHT_ROCK)
    band(pixels, lambda x, y: abs((y - 32) + 0.6 * (x - 48)) < 9 and abs(x - 48) < 4, SAND)
    return pixels


def tutorial():
    pixels = canvas(WIDTH, HEIGHT, GRASS)
    # The training ground: the hill in the middle, north of the centre (0, 6), and the rocky ridge
    # in the east (14, -6) where the enemy comes at the end.
    hill = px(0, 6)
    disc(pixels, hill[0], hill[1], 9, DARK_GRASS)
    disc(pixels, hill[0], hill[1], 6, LIGHT_GRASS)
    crest = px(14, -6)
    band(pixels, lambda x, y: abs((x - crest[0]) * 0.8 + (y - crest[1]) * 0.6) < 12 and
         abs((y - crest[1]) * 0.8 - (x - crest[0]) * 0.6) < 30, ROCK)
    band(pixels, lambda x, y: abs((x - crest[0]) * 0.8 + (y - crest[1]) * 0.6) < 5 and
         abs((y - crest[1]) * 0.8 - (x - crest[0]) * 0.6) < 26, LIGHT_ROCK)
    return pixels


# The maps by their pictures' names.
GROUNDS = {"arena": arena, "crossing": crossing, "ridge": ridge, "tutorial": tutorial}
