# Embedded resources: listed file by file so that nothing stray is compiled in.
