# Lumatrope control surface for Ableton Live (placeholder).
#
# The installer copies this folder into the "Remote Scripts" folder of Live's User Library
# under the name "Quenlark". The control surface script itself ships with a release build;
# this placeholder only gives the folder its shape and its "version" file.
