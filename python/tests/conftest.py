# The package is imported from the source tree (python/ above this folder); KMEMORY_LIBRARY
# names the shared library to load when it does not sit beside the package.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
