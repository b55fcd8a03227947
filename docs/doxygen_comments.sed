# Plain C comments of the public headers made documentation comments for
# Doxygen (make docs): a comment that starts a line documents what follows
# it, except the section rulers ("/* ---- records ----", "/* ====").  The
# text itself is kept as written: characters Doxygen would read as commands
# or HTML tags are escaped inside comments.
/^\/\*.*\*\//b text
/^\/\*/,/\*\//b text
b mark
:text
s/\\/\\\\/g
s/@/\\@/g
s/</\\</g
s/>/\\>/g
s/#/\\#/g
s/%/\\%/g
s/&/\\&/g
s/\$/\\$/g
:mark
1s/^\/\*$/\/** \\file/
/^\/\* *[-=]\{3,\}/b
s/^\/\* /\/** /
s/^\/\*$/\/**/
