"""Properties > Material > Game material: the game's fields of a material.

They live in the material's custom property "quorvex", a group that
Blender's glTF importer makes of the glTF material's extras and its
exporter (with custom properties on) writes back; the tool reads the
fields from there. The panel's properties store nothing of their own:
each reads and writes its field in that group, so what the panel shows is
what the export carries.

Where glTF has a word for a field, the glTF material wins over the group
on the way back: the diffuse colour (base colour), the texture (the base
colour's image) and "2 Sided" (backface culling). Those boxes therefore
edit Blender's material as well, and show what Blender's material says."""

import math
import os

import bpy

FIELDS_KEY = "quorvex"

# The tool's flag names, by bit number, and where the flags dialog of the
# desktop program shows each: column (0 to 2) and row.
FLAGS = (
    ("Textured", 0, 1), ("Bump Map", 1, 7), ("Transparency Map", 1, 3), ("Transparency", 0, 5),
    ("2 Sided", 0, 3), ("Wireframe", 0, 2), ("Comic Style", 0, 4), ("Specular Map", 1, 2),
    ("Specular", 0, 11), ("Flat", 0, 10), ("Phong", 0, 9), ("Metal", 0, 8),
    ("Skin", 0, 7), ("Reflection Map", 1, 6), ("Reflectivity Map", 1, 4), ("Diffuse Map", 1, 1),
    ("No Antialias", 2, 2), ("Prefer Antialias", 2, 3), ("Light map", 1, 8), ("Radiosity", 1, 10),
    ("No Lighting", 2, 1), ("Texture Clamp", 2, 8), ("No Defer", 2, 4), ("No Shadow", 2, 5),
    ("Colour and Light Map", 1, 5), ("Radiosity 2", 1, 11), ("Intern", 2, 11), ("Modulo 2X", 2, 9),
    ("Modulo 4X", 2, 10), ("No Shadow Cast", 2, 6),
)
TWO_SIDED = 4
_FLAG_AT = {(column, row): bit for bit, (_, column, row) in enumerate(FLAGS)}


def fields_of(material):
    """The material's game fields, or None when it has none (a material
    made in Blender, or one whose extras Blender could not keep as a group)."""
    fields = material.get(FIELDS_KEY) if material else None
    return fields if hasattr(fields, "to_dict") else None


# Float fields hold what the game's 32-bit floats can, NaN and infinities
# too, which JSON has no numbers for: the tool writes them as texts.
def _to_float(value):
    if isinstance(value, str):
        return float(value) if value in ("NAN", "INF", "-INF") else 0.0
    return float(value)


def _from_float(value):
    if math.isnan(value):
        return "NAN"
    if math.isinf(value):
        return "INF" if value > 0 else "-INF"
    return float(value)


def _flag_word(fields):
    return int(fields.get("flags", 0)) & 0xFFFFFFFF


def _get_flags(material):
    fields = fields_of(material)
    word = _flag_word(fields) if fields else 0
    boxes = [bool(word >> bit & 1) for bit in range(len(FLAGS))]
    boxes[TWO_SIDED] = not material.use_backface_culling
    return boxes


def _set_flags(material, boxes):
    fields = fields_of(material)
    if fields is None:
        return
    word = _flag_word(fields)
    for bit, on in enumerate(boxes):
        word = word | (1 << bit) if on else word & ~(1 << bit)
    # The word is the game's signed 32-bit number; bits 30 and 31 stay as they were.
    fields["flags"] = word - (1 << 32) if word >= 1 << 31 else word
    material.use_backface_culling = not boxes[TWO_SIDED]


def _stored(key, read, write, absent):
    """Getter and setter of one field of the group."""
    def get(material):
        fields = fields_of(material)
        return read(fields[key]) if fields is not None and key in fields else absent

    def set(material, value):
        fields = fields_of(material)
        if fields is not None:
            fields[key] = write(value)
    return get, set


def base_colour_socket(material):
    """The socket whose value Blender's glTF exporter writes as the base
    colour factor: the Principled BSDF's Base Color, or, when an image
    feeds it through a Multiply mix (as the importer builds it), the mix's
    free colour input. None for any other node set-up."""
    if not material or not material.use_nodes:
        return None
    bsdf = next((n for n in material.node_tree.nodes if n.type == 'BSDF_PRINCIPLED'), None)
    if bsdf is None:
        return None
    base = bsdf.inputs["Base Color"]
    if not base.is_linked:
        return base
    mix = base.links[0].from_node
    if mix.type == 'MIX' and mix.data_type == 'RGBA' and mix.blend_type == 'MULTIPLY':
        free = [s for s in mix.inputs if s.type == 'RGBA' and s.enabled and not s.is_linked]
        return free[0] if len(free) == 1 else None
    if mix.type == 'MIX_RGB' and mix.blend_type == 'MULTIPLY':
        free = [s for s in mix.inputs[1:] if not s.is_linked]
        return free[0] if len(free) == 1 else None
    return None


def base_colour_image_node(material):
    """The image node that gives the base colour, directly or through the mix."""
    if not material or not material.use_nodes:
        return None
    bsdf = next((n for n in material.node_tree.nodes if n.type == 'BSDF_PRINCIPLED'), None)
    if bsdf is None or not bsdf.inputs["Base Color"].is_linked:
        return None
    node = bsdf.inputs["Base Color"].links[0].from_node
    if node.type in ('MIX', 'MIX_RGB'):
        linked = [s.links[0].from_node for s in node.inputs if s.is_linked]
        node = next((n for n in linked if n.type == 'TEX_IMAGE'), None)
    return node if node is not None and node.type == 'TEX_IMAGE' else None


def _colour(key):
    def get(material):
        fields = fields_of(material)
        stored = [_to_float(c) for c in fields.get(key, [])] if fields else []
        if key == "diffuse":
            socket = base_colour_socket(material)
            if socket is not None:
                return tuple(socket.default_value)
        return tuple(stored) if len(stored) == 4 else (0.0, 0.0, 0.0, 1.0)

    def set(material, value):
        fields = fields_of(material)
        if fields is not None:
            fields[key] = [_from_float(c) for c in value]
        if key == "diffuse":
            socket = base_colour_socket(material)
            if socket is not None:
                socket.default_value = value
            material.diffuse_color = value
    return get, set


def texture_name(text):
    """The file name in a texture text, without folder or extension: "wood" of
    "..\\texture\\wood.png" and of "wood"."""
    name = text.replace("\\", "/").rsplit("/", 1)[-1]
    return name.split(".", 1)[0]


def _get_texture(material):
    fields = fields_of(material)
    return str(fields.get("texture", "")) if fields else ""


def _set_texture(material, value):
    fields = fields_of(material)
    if fields is None:
        return
    fields["texture"] = value
    # The exporter names the image the node shows: show the new texture, or
    # none when its file is not beside the old one, so the name still travels.
    node = base_colour_image_node(material)
    if node is None:
        return
    old = node.image
    folder = os.path.dirname(bpy.path.abspath(old.filepath)) if old and old.filepath else ""
    wanted = os.path.join(folder, texture_name(value) + ".png") if folder else ""
    node.image = bpy.data.images.load(wanted, check_existing=True) if wanted and os.path.isfile(wanted) else None


def texture_file_missing(material):
    node = base_colour_image_node(material)
    return node is not None and node.image is None


def _whole_property(key):
    get, set = _stored(key, int, int, 0)
    return bpy.props.IntProperty(name=key, get=get, set=set)


def _real_property(key):
    get, set = _stored(key, _to_float, _from_float, 0.0)
    return bpy.props.FloatProperty(name=key, get=get, set=set, precision=4)


def _colour_property(key):
    get, set = _colour(key)
    return bpy.props.FloatVectorProperty(name=key, size=4, subtype='COLOR', soft_min=0.0, soft_max=1.0,
                                         get=get, set=set)


def _texture_property(key):
    return bpy.props.StringProperty(
        name=key.capitalize(), get=_get_texture, set=_set_texture,
        description="The game's texture: a bare name (\"wood\") or the path the mesh keeps; "
                    "the game finds ..\\texture\\NAME.png from the mesh")


# The fields below the flags, a panel row each: the group's keys, which
# are also the labels (as the tool names them) and, after "quorvex_", the
# names of the material's properties.
FIELD_ROWS = (
    (_whole_property, ("srcBlend", "dstBlend")),
    (_real_property, ("power",)),
    (_colour_property, ("ambient",)),
    (_colour_property, ("diffuse",)),
    (_colour_property, ("specular",)),
    (_real_property, ("uRepeat", "vRepeat")),
    (_real_property, ("uOffset", "vOffset")),
    (_texture_property, ("texture",)),
)


def _properties():
    yield "quorvex_flags", bpy.props.BoolVectorProperty(name="Flags", size=len(FLAGS), get=_get_flags,
                                                       set=_set_flags)
    for make, keys in FIELD_ROWS:
        for key in keys:
            yield "quorvex_" + key, make(key)


class MATERIAL_PT_quorvex_game(bpy.types.Panel):
    bl_label = "Game material"
    bl_idname = "MATERIAL_PT_quorvex_game"
    bl_space_type = 'PROPERTIES'
    bl_region_type = 'WINDOW'
    bl_context = "material"

    @classmethod
    def poll(cls, context):
        return context.material is not None

    def draw(self, context):
        layout = self.layout
        material = context.material
        if fields_of(material) is None:
            layout.label(text="No game fields: the export takes them from the original's material", icon='INFO')
            layout.label(text="of the same name, else the tool's defaults.")
            return
        grid = layout.grid_flow(row_major=True, columns=3, even_columns=True, align=True)
        for row in range(1, max(f[2] for f in FLAGS) + 1):
            for column in range(3):
                bit = _FLAG_AT.get((column, row))
                if bit is None:
                    grid.label(text="")
                else:
                    grid.prop(material, "quorvex_flags", index=bit, text=FLAGS[bit][0])
        for _, keys in FIELD_ROWS:
            row = layout.row()
            for key in keys:
                row.prop(material, "quorvex_" + key)
        if texture_file_missing(material):
            layout.label(text="The texture's file is not beside the old one: only its name travels", icon='INFO')


def register():
    for name, prop in _properties():
        setattr(bpy.types.Material, name, prop)
    bpy.utils.register_class(MATERIAL_PT_quorvex_game)


def unregister():
    bpy.utils.unregister_class(MATERIAL_PT_quorvex_game)
    for name, _ in _properties():
        delattr(bpy.types.Material, name)
