"""The Blender add-on in the real Blender, headless: installed from its zip
into a profile of its own, it imports the example character and exports it
back through the built quorvex-mesh, and the .ams it writes is compared
with what the tool writes without Blender.

Run by run_blender_tests.sh (which makes the profile and the zip):
    blender -b --factory-startup --python addon_test.py -- ZIP TOOL EXAMPLES WORK
"""

import collections
import os
import shutil
import subprocess
import sys
import unittest

import bmesh
import bpy
import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ams_text import Mesh  # noqa: E402

ZIP, TOOL, EXAMPLES, WORK = sys.argv[sys.argv.index("--") + 1:][:4]
TWO_SIDED, TRANSPARENCY = 4, 3


def f32(values):
    return tuple(numpy.float32(v) for v in values)


def tool(*arguments):
    done = subprocess.run([TOOL] + list(arguments), capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("quorvex-mesh %s: %s" % (" ".join(arguments), done.stderr))
    return done.stdout


def addon_module(name):
    return sys.modules["quorvex_mesh." + name]


def prefs():
    return bpy.context.preferences.addons["quorvex_mesh"].preferences


def corner_keys(mesh):
    """Each triangle as the game sees it, but for the numbers Blender keeps
    in a form of its own: material, then per corner the position and its
    weights."""
    return collections.Counter((m, tuple((f32(p), w) for p, w, _, _ in c)) for m, c in mesh.corners())


def blender_kept(mesh):
    """Per triangle key (as corner_keys), the normals and UV coordinates
    of its corners: Blender keeps normals packed (a few 1e-5 off) and turns
    v into 1 - v and back in 32-bit floats (0.067 comes back 0.06700003)."""
    kept = collections.defaultdict(list)
    for m, c in mesh.corners():
        kept[(m, tuple((f32(p), w) for p, w, _, _ in c))].append(
            ([n for _, _, n, _ in c], [uv for _, _, _, uv in c]))
    return {key: sorted(values) for key, values in kept.items()}


class AddonTestCase(unittest.TestCase):
    def setUp(self):
        bpy.ops.wm.read_homefile(use_empty=False)  # the factory scene: a cube, a camera and a light
        self.dir = os.path.join(WORK, self.id().rsplit(".", 1)[-1])
        os.makedirs(os.path.join(self.dir, "meshes"))
        shutil.copytree(os.path.join(EXAMPLES, "texture"), os.path.join(self.dir, "texture"))
        self.wms = os.path.join(self.dir, "meshes", "character.wms")
        shutil.copyfile(os.path.join(EXAMPLES, "character.wms"), self.wms)
        tool("to-ams", "--quiet", self.wms)
        self.ams = os.path.join(self.dir, "meshes", "character.ams")
        self.reference = Mesh(self.ams)
        p = prefs()
        p.tool_path, p.import_percentage, p.export_percentage = TOOL, "", ""

    def import_mesh(self, path):
        before = set(bpy.data.objects)
        self.assertEqual(bpy.ops.import_scene.quorvex_mesh(filepath=path), {'FINISHED'})
        return {o.type: o for o in set(bpy.data.objects) - before}

    def export_mesh(self, name="out.ams"):
        path = os.path.join(self.dir, name)
        self.assertEqual(bpy.ops.export_scene.quorvex_mesh(filepath=path), {'FINISHED'})
        return path

    def assertSameMeshBut(self, written, expected_corners, moved=lambda key: key):
        """written means what the reference means, with expected_corners
        as its triangles (moved gives a reference triangle's key in them);
        normals and UVs within Blender's precision."""
        self.assertEqual(written.bones, self.reference.bones)
        self.assertEqual(corner_keys(written), expected_corners)
        got = blender_kept(written)
        for key, values in blender_kept(self.reference).items():
            for (normals, uvs), (got_normals, got_uvs) in zip(values, got[moved(key)]):
                numpy.testing.assert_allclose(numpy.array(got_normals, float), numpy.array(normals, float), atol=1e-3)
                numpy.testing.assert_allclose(numpy.array(got_uvs, float), numpy.array(uvs, float), atol=1e-6)


class Installation(AddonTestCase):
    def test_the_zip_installs_its_menu_entries_and_panel(self):
        drawn = []

        class Layout:
            def operator(self, idname, text):
                drawn.append((idname, text))

        for menu in (bpy.types.TOPBAR_MT_file_import, bpy.types.TOPBAR_MT_file_export):
            for draw in menu._dyn_ui_initialize():
                if draw.__module__.startswith("quorvex_mesh"):
                    draw(type("Menu", (), {"layout": Layout()})(), bpy.context)
        self.assertEqual(drawn, [("import_scene.quorvex_mesh", "Game mesh (.wms, .ams)"),
                                 ("export_scene.quorvex_mesh", "Game mesh (.ams)")])
        self.assertIn("MATERIAL_PT_quorvex_game", dir(bpy.types))
        self.assertTrue(os.path.isfile(os.path.join(os.environ["BLENDER_USER_SCRIPTS"], "addons", "quorvex_mesh",
                                                    "__init__.py")))

    def test_the_panel_shows_every_flag_once_by_name_and_every_field_it_reads(self):
        material = self.import_mesh(self.wms)['MESH'].data.materials[2]
        shown = []

        class Layout:
            def __getattr__(self, name):  # row, grid_flow, column...: the same recorder
                return lambda *args, **kwargs: self

            def prop(self, data, name, index=-1, text=None):
                value = getattr(data, name)
                shown.append((name, index, text, value[index] if index >= 0 else value))

        panel = bpy.types.MATERIAL_PT_quorvex_game
        panel.draw(type("Panel", (), {"layout": Layout()})(), type("Context", (), {"material": material})())
        flags = [(i, text, on) for name, i, text, on in shown if name == "quorvex_flags"]
        self.assertEqual([(i, text) for i, text, _ in sorted(flags)],
                         list(enumerate(name for name, _, _ in addon_module("material_panel").FLAGS)))
        reference = self.reference.materials[2]
        self.assertEqual([i for i, _, on in flags if on], [i for i in range(30) if int(reference["type"]) >> i & 1])
        fields = {name[len("quorvex_"):]: value for name, _, _, value in shown if name != "quorvex_flags"}
        self.assertEqual((fields["srcBlend"], fields["dstBlend"], fields["power"], fields["uRepeat"]),
                         (int(reference["srcBlend"]), int(reference["dstBlend"]), float(reference["power"]),
                          float(reference["uRepeat"])))
        self.assertEqual(f32(fields["diffuse"]), f32(float(c) for c in reference["diffuse"].split()))
        self.assertEqual(sorted(fields), sorted(["srcBlend", "dstBlend", "power", "ambient", "diffuse", "specular",
                                                 "uRepeat", "vRepeat", "uOffset", "vOffset", "texture"]))

    def test_the_tool_on_path_is_found_without_a_setting(self):
        prefs().tool_path = ""
        saved = os.environ["PATH"]
        os.environ["PATH"] = os.path.dirname(os.path.abspath(TOOL)) + os.pathsep + saved
        try:
            self.assertIn('MESH', self.import_mesh(self.wms))
        finally:
            os.environ["PATH"] = saved

    def test_the_flag_names_are_the_tools(self):
        every = os.path.join(self.dir, "every_flag.ams")
        tool("edit", "--quiet", "--material", "1", "--flags", str((1 << 30) - 1), "--output", every, self.wms)
        line = next(line for line in tool("info", every).splitlines() if line.strip().startswith("flags"))
        names = line[line.index("(") + 1:line.rindex(")")].split(", ")
        self.assertEqual(names, [name for name, _, _ in addon_module("material_panel").FLAGS])


class Import(AddonTestCase):
    def test_both_game_forms_bring_skin_uv_sets_materials_and_textures(self):
        for path in (self.wms, self.ams):
            with self.subTest(path=path):
                bpy.ops.wm.read_homefile(use_empty=True)
                objects = self.import_mesh(path)
                mesh, armature = objects['MESH'], objects['ARMATURE']
                self.assertEqual(len(armature.data.bones), len(self.reference.bones) + 1)  # and the deleted one
                self.assertLessEqual(set(self.reference.bones.values()), {g.name for g in mesh.vertex_groups})
                self.assertEqual(len(mesh.data.uv_layers), 2)
                self.assertEqual(len(mesh.data.polygons), len(self.reference.triangles))
                self.assertEqual([m.name for m in mesh.data.materials],
                                 [m["name"] for m in self.reference.materials])
                for o in objects.values():
                    self.assertEqual(o["quorvex_source"], path)
                for material in mesh.data.materials:
                    image = addon_module("material_panel").base_colour_image_node(material).image
                    # The game's folder beside the mesh's, not the temporary one.
                    self.assertEqual(os.path.dirname(image.filepath), os.path.join(self.dir, "texture"))
                    self.assertEqual(tuple(image.size), (64, 64))

    def test_the_import_percentage_scales_and_an_empty_one_leaves_the_tools_stored_one(self):
        # The desktop program's store, which the tool reads when --scale is left out.
        store = os.path.join(os.environ["XDG_CONFIG_HOME"], "quorvex-mesh-convertor")
        os.makedirs(store)
        self.addCleanup(shutil.rmtree, store)
        with open(os.path.join(store, "quorvex-mesh-convertor.conf"), "w") as f:
            f.write("[Settings]\nScaleToObj=300\n")
        game_top = max(p[1] for p in self.reference.positions)
        for percentage, factor in (("", 3), ("200", 2), ("100", 1)):
            with self.subTest(percentage=percentage):
                bpy.ops.wm.read_homefile(use_empty=True)
                prefs().import_percentage = percentage
                mesh = self.import_mesh(self.wms)['MESH']
                self.assertAlmostEqual(max(v.co.z for v in mesh.data.vertices), factor * game_top, places=4)


class RoundTrip(AddonTestCase):
    def test_unchanged_the_game_gets_the_same_mesh_back(self):
        self.import_mesh(self.wms)
        written = Mesh(self.export_mesh())
        self.assertEqual(written.materials, self.reference.materials)
        self.assertSameMeshBut(written, corner_keys(self.reference))

    def test_unchanged_the_game_gets_the_same_bytes_back(self):
        # Blender's export is a new glTF file (its own order, normals a few
        # 1e-4 off): from-gltf gets the game's numbers back from the original.
        self.import_mesh(self.wms)
        with open(self.export_mesh(), "rb") as written, open(self.ams, "rb") as reference:
            self.assertEqual(written.read(), reference.read())

    def test_a_flag_set_and_vertices_moved_change_only_those(self):
        def in_object_mode(mesh, near_top):
            for v in mesh.data.vertices:
                if near_top(v.co.z):
                    v.co.z += 0.25

        def left_in_edit_mode(mesh, near_top):
            bpy.context.view_layer.objects.active = mesh
            bpy.ops.object.mode_set(mode='EDIT')
            edited = bmesh.from_edit_mesh(mesh.data)
            for v in edited.verts:
                if near_top(v.co.z):
                    v.co.z += 0.25
            bmesh.update_edit_mesh(mesh.data)

        game_top = max(p[1] for p in self.reference.positions)

        def shifted(key):
            material, corners = key
            return (material, tuple(((p[0], p[1] + numpy.float32(0.25), p[2]) if p[1] > game_top - 0.5 else p, w)
                                    for p, w in corners))

        expected = collections.Counter({shifted(key): n for key, n in corner_keys(self.reference).items()})
        self.assertNotEqual(expected, corner_keys(self.reference))
        for move in (in_object_mode, left_in_edit_mode):
            with self.subTest(move=move.__name__):
                bpy.ops.wm.read_homefile(use_empty=True)
                mesh = self.import_mesh(self.wms)['MESH']
                top = max(v.co.z for v in mesh.data.vertices)
                # Every copy glTF made at a seam moves, so the game position stays one.
                move(mesh, lambda z: z > top - 0.5)
                boxes = list(mesh.data.materials[0].quorvex_flags)
                boxes[TRANSPARENCY] = True
                mesh.data.materials[0].quorvex_flags = boxes
                written = Mesh(self.export_mesh())
                materials = [dict(m) for m in self.reference.materials]
                materials[0]["type"] = str(int(materials[0]["type"]) | 1 << TRANSPARENCY)
                self.assertEqual(written.materials, materials)
                # The moved positions come back with their own weights (corner_keys pairs them).
                self.assertSameMeshBut(written, expected, shifted)

    def test_panel_edits_reach_the_game_and_nothing_else_changes(self):
        def flag(bit):
            def edit(material):
                boxes = list(material.quorvex_flags)
                boxes[bit] = not boxes[bit]
                material.quorvex_flags = boxes
            return edit

        def setting(prop, value):
            return lambda material: setattr(material, prop, value)

        cases = [
            # (what the panel does to material 2, the .ams fields of material 2 after it)
            (flag(TRANSPARENCY), {"type": "9"}),
            (flag(TWO_SIDED), {"type": "17"}),  # glTF's doubleSided, which wins over the custom property
            (setting("quorvex_srcBlend", 2), {"srcBlend": "2"}),
            (setting("quorvex_power", 3.5), {"power": "3.5"}),
            (setting("quorvex_uOffset", 0.25), {"uOffset": "0.25"}),
            (setting("quorvex_specular", (0.25, 0.5, 1.0, 1.0)), {"specular": "0.25 0.5 1 1"}),
            (setting("quorvex_diffuse", (0.25, 0.5, 1.0, 1.0)), {"diffuse": "0.25 0.5 1 1"}),  # base colour too
            (setting("quorvex_texture", "skin"), {"texture": "skin"}),  # its file exists: the image follows
            (setting("quorvex_texture", "wood"), {"texture": "wood"}),  # no file: only the name travels
        ]
        for edit, fields in cases:
            with self.subTest(fields=fields):
                bpy.ops.wm.read_homefile(use_empty=True)
                mesh = self.import_mesh(self.wms)['MESH']
                edit(mesh.data.materials[1])
                written = Mesh(self.export_mesh())
                expected = [dict(m) for m in self.reference.materials]
                expected[1].update(fields)
                self.assertEqual(written.materials, expected)
                self.assertSameMeshBut(written, corner_keys(self.reference))

    def test_an_imported_ams_exports_over_itself(self):
        # The tool never writes over one of its inputs: the add-on gives it a copy of the original.
        self.import_mesh(self.ams)
        bpy.data.materials["Cloth"].quorvex_power = 7
        self.export_mesh(os.path.relpath(self.ams, self.dir))
        expected = [dict(m) for m in self.reference.materials]
        expected[1]["power"] = "7"
        self.assertEqual(Mesh(self.ams).materials, expected)

    def test_the_export_percentage_goes_to_the_tool(self):
        self.import_mesh(self.wms)
        prefs().export_percentage = "50"
        written = Mesh(self.export_mesh())
        self.assertEqual(sorted(f32(p) for p in written.positions),
                         sorted(f32(numpy.float32(c) * numpy.float32(0.5) for c in p)
                                for p in self.reference.positions))


class Failures(AddonTestCase):
    def assertReported(self, call, *expected):
        with self.assertRaises(RuntimeError) as raised:
            call()
        message = str(raised.exception)
        self.assertTrue(message.startswith("Error: "), message)
        self.assertNotIn("Traceback", message)
        self.assertNotIn("quorvex-mesh-", message)  # the temporary folder means nothing to the user
        for words in expected:
            self.assertIn(words, message)

    def test_a_broken_mesh_is_reported_in_the_tools_words_and_imports_nothing(self):
        broken = os.path.join(self.dir, "meshes", "broken.wms")
        with open(self.wms, "rb") as f:
            head = f.read(200)
        with open(broken, "wb") as f:
            f.write(head)
        done = subprocess.run([TOOL, "to-gltf", "--quiet", "--scale", "100", broken], capture_output=True, text=True)
        reason = done.stderr.strip().split(": ")[-1]
        self.assertTrue(reason)
        objects = set(bpy.data.objects)
        self.assertReported(lambda: bpy.ops.import_scene.quorvex_mesh(filepath=broken), broken, reason)
        self.assertEqual(set(bpy.data.objects), objects)

    def test_an_export_the_tool_refuses_writes_nothing(self):
        self.import_mesh(self.wms)
        # A name that cannot stand on one line of the text form.
        bpy.data.materials["Cloth"].name = "Cloth\nsecond line"
        out = os.path.join(self.dir, "refused.ams")
        self.assertReported(lambda: bpy.ops.export_scene.quorvex_mesh(filepath=out), "Cloth")
        self.assertEqual(sorted(os.listdir(self.dir)), ["meshes", "texture"])

    def test_a_missing_tool_is_reported(self):
        prefs().tool_path = os.path.join(self.dir, "no-such-tool")
        self.assertReported(lambda: bpy.ops.import_scene.quorvex_mesh(filepath=self.wms), "quorvex-mesh is not found")


def main():
    bpy.ops.preferences.addon_install(filepath=ZIP)
    bpy.ops.preferences.addon_enable(module="quorvex_mesh")
    result = unittest.main(argv=["blender"], exit=False, verbosity=2).result
    # Unexpected successes fail the run too: a test marked as failing that passes needs its mark removed.
    raise SystemExit(0 if result.wasSuccessful() else 1)


main()
