"""File > Export > Game mesh (.ams): Blender's glTF exporter, then the tool
turns that glTF into the game's text mesh.

The fields glTF cannot hold (material flags, blend factors, bone numbers)
travel as custom properties; the game mesh the objects came from, given
to the tool as --materials, fills in what they lack. The tool writes the
.ams only when everything succeeded, so a failure leaves no file."""

import os

import bpy
from bpy_extras.io_utils import ExportHelper

from . import preferences, tool
from .import_mesh import SOURCE_KEY


def remembered_source(context):
    """The game mesh of the active object (or of its parent), else the one
    game mesh every imported object in the scene came from."""
    obj = context.active_object
    while obj is not None:
        if SOURCE_KEY in obj:
            return obj[SOURCE_KEY]
        obj = obj.parent
    sources = {obj[SOURCE_KEY] for obj in context.scene.objects if SOURCE_KEY in obj}
    return sources.pop() if len(sources) == 1 else None


def objects_to_export(context, source, selection_only):
    if selection_only or not source:
        chosen = set(context.selected_objects) if selection_only else set(context.scene.objects)
    else:
        chosen = {obj for obj in context.scene.objects if obj.get(SOURCE_KEY) == source}
        # What the user added under the imported armature goes into the game mesh too.
        for obj in list(chosen):
            chosen.update(obj.children_recursive)
    return chosen


class ExportGameMesh(bpy.types.Operator, ExportHelper):
    """Export as a game mesh (.ams) through quorvex-mesh"""

    bl_idname = "export_scene.quorvex_mesh"
    bl_label = "Export Game Mesh"
    bl_options = {'PRESET'}

    filename_ext = ".ams"
    filter_glob: bpy.props.StringProperty(default="*.ams", options={'HIDDEN'})
    selection_only: bpy.props.BoolProperty(
        name="Selected Objects Only",
        description="Export the selected objects; otherwise the objects imported from the game mesh "
                    "(and what is parented to them), or the whole scene when nothing was imported",
        default=False,
    )

    def invoke(self, context, event):
        source = remembered_source(context)
        if source and not self.filepath:
            self.filepath = os.path.splitext(source)[0] + self.filename_ext
        return ExportHelper.invoke(self, context, event)

    def execute(self, context):
        output = os.path.abspath(bpy.path.abspath(self.filepath))
        source = remembered_source(context)
        prefs = preferences.get(context)
        chosen = objects_to_export(context, source, self.selection_only)
        if not chosen:
            self.report({'ERROR'}, "Nothing to export")
            return {'CANCELLED'}
        wm = context.window_manager
        wm.progress_begin(0, 3)
        try:
            with tool.GameFolder() as folder:
                gltf = os.path.join(folder.root, "export", os.path.splitext(os.path.basename(output))[0] + ".gltf")
                self._export_gltf(context, chosen, gltf)
                wm.progress_update(1)
                arguments = ["from-gltf", "--quiet"] + preferences.scale_arguments(prefs.export_percentage)
                names = {gltf: "the glTF export of " + os.path.basename(output)}
                if source and os.path.isfile(source):
                    original = folder.add_file(source, "original")
                    arguments += ["--materials", original]
                    names[original] = source
                elif source:
                    self.report({'WARNING'}, "%s is gone: game fields come from the materials' custom "
                                             "properties alone" % source)
                messages, warnings = tool.run(prefs, arguments + ["--output", output, gltf], names)
                wm.progress_update(2)
        except tool.ToolError as e:
            self.report({'ERROR'}, str(e))
            return {'CANCELLED'}
        except OSError as e:
            self.report({'ERROR'}, "%s: %s" % (e.filename or output, e.strerror or e))
            return {'CANCELLED'}
        except RuntimeError as e:
            self.report({'ERROR'}, "%s: %s" % (output, e))
            return {'CANCELLED'}
        finally:
            wm.progress_end()
        for line in warnings:
            self.report({'WARNING'}, line)
        for line in messages:
            self.report({'INFO'}, line)
        return {'FINISHED'}

    @staticmethod
    def _export_gltf(context, chosen, path):
        os.makedirs(os.path.dirname(path))
        view_layer = context.view_layer
        selected = set(context.selected_objects)
        active = view_layer.objects.active
        try:
            for obj in view_layer.objects:
                obj.select_set(obj in chosen)
            bpy.ops.export_scene.gltf(
                filepath=path,
                export_format='GLTF_SEPARATE',
                use_selection=True,
                # The game fields of materials and the bone numbers are custom properties.
                export_extras=True,
                export_skins=True,
                # The game keeps every weight; glTF's default would cut them to four.
                export_all_influences=True,
                export_texcoords=True,
                export_normals=True,
                export_materials='EXPORT',
                export_colors=False,
                export_apply=False,
                export_animations=False,
            )
        finally:
            for obj in view_layer.objects:
                obj.select_set(obj in selected)
            view_layer.objects.active = active


def _menu(self, context):
    self.layout.operator(ExportGameMesh.bl_idname, text="Game mesh (.ams)")


def register():
    bpy.utils.register_class(ExportGameMesh)
    bpy.types.TOPBAR_MT_file_export.append(_menu)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(_menu)
    bpy.utils.unregister_class(ExportGameMesh)
