"""Game meshes (.wms, .ams) in Blender, through the quorvex-mesh tool.

The add-on reads and writes no mesh file itself: File > Import runs
"quorvex-mesh to-gltf" and Blender's glTF importer, File > Export runs
Blender's glTF exporter and "quorvex-mesh from-gltf". What glTF cannot say
of a material travels in the material's custom property "quorvex", which
the panel under Properties > Material shows and edits."""

bl_info = {
    "name": "Quorvex Mesh",
    "author": "Quorvex Mesh Convertor developers",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import/Export > Game mesh; Properties > Material > Game material",
    "description": "Imports the game's meshes (.wms, .ams) and exports them as .ams through quorvex-mesh",
    "category": "Import-Export",
}

from . import numpy_alias  # noqa: E402,F401  (before anything runs the glTF add-on)
from . import export_mesh, import_mesh, material_panel, preferences  # noqa: E402

_modules = (preferences, import_mesh, export_mesh, material_panel)


def register():
    for module in _modules:
        module.register()


def unregister():
    for module in reversed(_modules):
        module.unregister()
