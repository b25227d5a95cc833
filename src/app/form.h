// The file selection form: the names of the file to convert and of the
// output file, typed behind two prompts.
#ifndef LINDRA_APP_FORM_H_
#define LINDRA_APP_FORM_H_

// Draws the form, reads both names, opens the input and creates the output,
// then hides the cursor.  Ends the program with exit code 1 for an empty
// name, and with the error's number when the input cannot be opened.
void RunForm();

#endif  // LINDRA_APP_FORM_H_
