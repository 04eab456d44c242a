"""Reads the game's text meshes far enough to compare two of them by what
they mean: a vertex written in another order is the same vertex.

The tool alone writes these files; the reader only takes apart its blocks
("name { ... }") and "key = value" lines, so a file it cannot take apart
shows up as a failed comparison, never as a silently equal one."""


def _blocks(lines, at):
    """The entries of the block whose "{" is at lines[at]: (key, value) for
    a "key = value" line, (header, entries) for a nested block."""
    entries = []
    i = at + 1
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line:
            continue
        if line == "}":
            return entries, i
        if i < len(lines) and lines[i].strip() == "{":
            inner, i = _blocks(lines, i)
            entries.append((line, inner))
        else:
            key, _, value = line.partition("=")
            entries.append((key.strip(), value.strip()))
    raise ValueError("a block is not closed")


def read_sections(path):
    """{section name: entries} of a text mesh."""
    with open(path, encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    start = next(i for i, line in enumerate(lines) if line.strip() == "{")
    entries, _ = _blocks(lines, start)
    return dict(entries)


def numbers(text):
    return tuple(float(word) for word in text.split())


class Mesh:
    """The parts of a text mesh the tests compare, each vertex by value."""

    def __init__(self, path):
        s = read_sections(path)
        self.positions = [numbers(v) for _, v in s["positionVertex"]]
        self.bones = dict(s["boneName"])
        self.weights = [
            sorted((int(b), w) for b, w in (numbers(v) for _, v in entries)) for _, entries in s["boneWeight"]
        ]
        self.materials = [dict(entries) for _, entries in s["material"]]
        self.triangles = [dict(entries) for _, entries in s["triangle"]]
        self.normals = [numbers(v) for _, v in s["normalVertex"]]
        self.uv_sets = [[numbers(v) for _, v in entries] for _, entries in s["textureVertex"]]
        self.uv_triangles = [[numbers(v) for _, v in entries] for _, entries in s["textureTriangle"]]

    def corners(self):
        """Per triangle: its material and, per corner, the position, the
        weights of that position, the normal and the coordinates of each UV
        set."""
        out = []
        for i, t in enumerate(self.triangles):
            positions = [int(n) for n in t["positionVertexNr"].split()]
            normals = [int(n) for n in t["normalVertexNr"].split()] or [-1] * 3
            corners = []
            for c, n in enumerate(positions):
                uvs = tuple(uv[int(tri[i][c])] for uv, tri in zip(self.uv_sets, self.uv_triangles))
                normal = self.normals[normals[c]] if normals[c] >= 0 else None
                corners.append((self.positions[n], tuple(self.weights[n]), normal, uvs))
            out.append((int(t["materialNr"]), tuple(corners)))
        return out
