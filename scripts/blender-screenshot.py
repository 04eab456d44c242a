"""Drawn by scripts/blender-screenshot.sh inside Blender's window: the game
material panel of the example character's "Leather Boots", saved as a PNG.

Blender's own material panels are hidden for the picture, so that the
panel sits under the material list and the picture shows it whole."""

import sys

import bpy

ZIP, TOOL, MESH, OUT = sys.argv[sys.argv.index("--") + 1:][:4]
bpy.ops.preferences.addon_install(filepath=ZIP)
bpy.ops.preferences.addon_enable(module="quorvex_mesh")
bpy.context.preferences.addons["quorvex_mesh"].preferences.tool_path = TOOL
bpy.context.preferences.view.show_splash = False
bpy.context.preferences.view.show_tooltips = False

for name in dir(bpy.types):
    panel = getattr(bpy.types, name)
    if (isinstance(panel, type) and issubclass(panel, bpy.types.Panel) and panel is not bpy.types.Panel
            and getattr(panel, "bl_context", "") == "material"
            and name not in ("MATERIAL_PT_quorvex_game", "EEVEE_MATERIAL_PT_context_material")):
        panel.poll = classmethod(lambda cls, context: False)

steps = iter(range(3))


def properties_area(window):
    return next(a for a in window.screen.areas if a.type == 'PROPERTIES')


def step():
    window = bpy.context.window_manager.windows[0]
    n = next(steps, None)
    if n == 0:
        for obj in list(bpy.data.objects):
            bpy.data.objects.remove(obj)
        bpy.ops.import_scene.quorvex_mesh(filepath=MESH)
        mesh = next(o for o in bpy.data.objects if o.type == 'MESH')
        bpy.context.view_layer.objects.active = mesh
        mesh.active_material_index = 2
        area = properties_area(window)
        area.spaces[0].context = 'MATERIAL'
        with bpy.context.temp_override(window=window, area=area):
            bpy.ops.screen.screen_full_area()
        return 1.0
    if n == 1:
        with bpy.context.temp_override(window=window, area=properties_area(window)):
            bpy.ops.screen.screenshot_area(filepath=OUT)
        return 0.5
    bpy.ops.wm.quit_blender()
    return None


bpy.app.timers.register(step, first_interval=2.0)
