"""Where the tool is, and the percentages it scales by.

An empty percentage leaves "--scale" out, and the tool then takes the
percentage stored by the desktop program (100 when none is stored)."""

import os
import shutil

import bpy

TOOL_NAME = "quorvex-mesh"


class QuorvexMeshPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    tool_path: bpy.props.StringProperty(
        name="quorvex-mesh",
        description="The command-line tool; empty: the one on PATH, else one beside the add-on",
        subtype='FILE_PATH',
    )
    import_percentage: bpy.props.StringProperty(
        name="Import percentage",
        description="Game mesh to Blender (to-gltf --scale); empty: the desktop program's stored percentage",
    )
    export_percentage: bpy.props.StringProperty(
        name="Export percentage",
        description="Blender to game mesh (from-gltf --scale); empty: the desktop program's stored percentage",
    )

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "tool_path")
        found = find_tool(self)
        layout.label(text="Uses: " + found if found else "quorvex-mesh is not found: set its path",
                     icon='NONE' if found else 'ERROR')
        layout.prop(self, "import_percentage")
        layout.prop(self, "export_percentage")


def get(context):
    return context.preferences.addons[__package__].preferences


def find_tool(prefs):
    """The tool's path, or None."""
    if prefs.tool_path:
        path = bpy.path.abspath(prefs.tool_path)
        return path if os.path.isfile(path) and os.access(path, os.X_OK) else None
    on_path = shutil.which(TOOL_NAME)
    if on_path:
        return on_path
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), TOOL_NAME)
    return beside if os.path.isfile(beside) and os.access(beside, os.X_OK) else None


def scale_arguments(percentage):
    return ["--scale", percentage.strip()] if percentage.strip() else []


def register():
    bpy.utils.register_class(QuorvexMeshPreferences)


def unregister():
    bpy.utils.unregister_class(QuorvexMeshPreferences)
