"""Running quorvex-mesh in a temporary folder laid out as the game's.

The tool names the files it was given in its messages; those are copies
in a temporary folder that is gone when the user reads them, so messages
name the user's files instead."""

import os
import shutil
import subprocess
import tempfile

from . import preferences


class ToolError(Exception):
    """A failure to show the user as it is: the tool's own words."""


class GameFolder:
    """A temporary folder with the game's layout: meshes in "meshes", and
    "texture" beside it, where the tool points a mesh's textures
    ("../texture/NAME.png") and so where Blender finds them."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="quorvex-mesh-")
        self.meshes = os.path.join(self.root, "meshes")
        os.mkdir(self.meshes)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def add_mesh(self, source):
        """Copies source into meshes/ and links the texture folder the
        game would use (see texture_folder). Returns the copy."""
        copy = os.path.join(self.meshes, os.path.basename(source))
        shutil.copyfile(source, copy)
        textures = texture_folder(source)
        link = os.path.join(self.root, "texture")
        if os.path.isdir(textures):
            os.symlink(textures, link, target_is_directory=True)
        return copy

    def add_file(self, source, folder):
        """A copy of source in a folder of its own: the tool refuses to
        write over one of its inputs, and the file written is often the
        original itself."""
        where = os.path.join(self.root, folder)
        os.makedirs(where, exist_ok=True)
        copy = os.path.join(where, os.path.basename(source))
        shutil.copyfile(source, copy)
        return copy


def texture_folder(mesh):
    """Where the textures of a mesh are: the game's "texture" folder beside
    the mesh's folder, else (as the desktop program's preview also looks) a
    "texture" folder beside the mesh. The game's place when neither exists."""
    folder = os.path.dirname(os.path.abspath(mesh))
    game = os.path.realpath(os.path.join(folder, os.pardir, "texture"))
    beside = os.path.join(folder, "texture")
    return os.path.realpath(beside) if not os.path.isdir(game) and os.path.isdir(beside) else game


def _shown(text, names):
    for temporary, shown in names.items():
        text = text.replace(temporary, shown)
    return text


def run(prefs, arguments, names):
    """Runs the tool; returns (messages, warnings) as lists of lines. names
    maps temporary paths to what messages call them instead. Raises
    ToolError with the tool's error output when it fails."""
    tool = preferences.find_tool(prefs)
    if not tool:
        raise ToolError("quorvex-mesh is not found: set its path in the add-on's preferences "
                        "(Edit > Preferences > Add-ons > Quorvex Mesh)")
    try:
        done = subprocess.run([tool] + arguments, capture_output=True, stdin=subprocess.DEVNULL)
    except OSError as e:
        raise ToolError("quorvex-mesh (%s) could not be started: %s" % (tool, e.strerror)) from None
    out = _shown(done.stdout.decode("utf-8", "replace"), names).splitlines()
    err = _shown(done.stderr.decode("utf-8", "replace"), names).splitlines()
    if done.returncode != 0:
        raise ToolError("\n".join(err) or "quorvex-mesh failed with exit status %d" % done.returncode)
    return [line for line in out if line.strip()], [line for line in err if line.strip()]
