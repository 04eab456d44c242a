"""Blender 3.4's glTF importer builds boolean arrays with numpy.bool, an
alias numpy 1.24 (Debian 12) removed: every import would fail with an
AttributeError. The alias meant the builtin bool, so putting it back
changes nothing for code that still has it."""

import warnings

import numpy

with warnings.catch_warnings():
    # numpy 1.24 warns on every look-up of the removed name.
    warnings.simplefilter("ignore", FutureWarning)
    _missing = not hasattr(numpy, "bool")
if _missing:
    numpy.bool = bool
