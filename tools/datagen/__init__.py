"""The data generator's writers: every picture, letter, sound, mesh and document
of the generated data tree is made by the code of this package (tools/gen_data.py
puts them together). Its only inputs are its own sources and the checkout's data/."""
