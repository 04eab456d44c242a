"""File > Import > Game mesh: the tool turns the mesh into glTF, Blender's
own glTF importer reads that."""

import os

import bpy
from bpy_extras.io_utils import ImportHelper

from . import preferences, tool

# The custom property by which imported objects remember their game mesh;
# the export takes the original's material fields from that file.
SOURCE_KEY = "quorvex_source"


def _keep_textures_found(images, folder, source):
    """Images point at the texture files themselves rather than through the
    temporary folder, which is gone after the import; a texture that was
    not found points where the game would look for it."""
    inside = os.path.realpath(folder.root) + os.sep
    textures = tool.texture_folder(source)
    for image in images:
        path = os.path.abspath(bpy.path.abspath(image.filepath)) if image.filepath else ""
        if path.startswith(inside) or path.startswith(folder.root + os.sep):
            image.filepath = os.path.join(textures, os.path.basename(path))


class ImportGameMesh(bpy.types.Operator, ImportHelper):
    """Import a game mesh (.wms binary or .ams text) with its bones, weights, both UV sets and textures"""

    bl_idname = "import_scene.quorvex_mesh"
    bl_label = "Import Game Mesh"
    bl_options = {'REGISTER', 'UNDO', 'PRESET'}

    filter_glob: bpy.props.StringProperty(default="*.wms;*.ams", options={'HIDDEN'})
    merge_vertices: bpy.props.BoolProperty(
        name="Merge Vertices",
        description="Join the vertices glTF splits at UV and normal seams, to edit a connected mesh",
        default=False,
    )

    def execute(self, context):
        source = os.path.abspath(bpy.path.abspath(self.filepath))
        prefs = preferences.get(context)
        wm = context.window_manager
        wm.progress_begin(0, 3)
        try:
            with tool.GameFolder() as folder:
                copy = folder.add_mesh(source)
                wm.progress_update(1)
                messages, warnings = tool.run(
                    prefs,
                    ["to-gltf", "--quiet"] + preferences.scale_arguments(prefs.import_percentage) + [copy],
                    {copy: source})
                gltf = os.path.splitext(copy)[0] + ".glb"
                wm.progress_update(2)
                objects, images = set(bpy.data.objects), set(bpy.data.images)
                bpy.ops.import_scene.gltf(filepath=gltf, import_pack_images=False,
                                          merge_vertices=self.merge_vertices)
                for obj in set(bpy.data.objects) - objects:
                    obj[SOURCE_KEY] = source
                _keep_textures_found(set(bpy.data.images) - images, folder, source)
                wm.progress_update(3)
        except tool.ToolError as e:
            self.report({'ERROR'}, str(e))
            return {'CANCELLED'}
        except OSError as e:
            self.report({'ERROR'}, "%s: %s" % (e.filename or source, e.strerror or e))
            return {'CANCELLED'}
        except RuntimeError as e:
            # Blender's glTF importer failed.
            self.report({'ERROR'}, "%s: %s" % (source, e))
            return {'CANCELLED'}
        finally:
            wm.progress_end()
        for line in warnings:
            self.report({'WARNING'}, line)
        # The tool's last line names the temporary glTF file, which means nothing to the user.
        for line in messages:
            if folder.root not in line:
                self.report({'INFO'}, line)
        return {'FINISHED'}


def _menu(self, context):
    self.layout.operator(ImportGameMesh.bl_idname, text="Game mesh (.wms, .ams)")


def register():
    bpy.utils.register_class(ImportGameMesh)
    bpy.types.TOPBAR_MT_file_import.append(_menu)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(_menu)
    bpy.utils.unregister_class(ImportGameMesh)
