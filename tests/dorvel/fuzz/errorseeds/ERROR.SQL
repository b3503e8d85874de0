; ERROR.SQL: the error texts of the database client, with the reason and the remedy of each.
;
; Format: a message begins with a line that starts with its number in the first column, then a
; blank and the message text (at most 639 characters). The lines after it that begin with
; "Reason:" and "Remedy:" (blanks before them allowed) give the reason and the remedy; a line
; that begins with a blank or a tab continues the field above it. Lines that begin with ";" are
; comments; an empty line ends a field. The file is Windows-1252 text.
;
; 101-199 errors reported by the database for a statement
; 201-299 connections and cursors
; 301-399 the use of the client's calls

101 Syntax error in the SQL statement.
  Reason: The database could not read the statement at the position shown.
  Remedy: Correct the statement near the position of the error: look for a misspelt keyword, a
    missing comma or parenthesis, or a quote that is not closed.

102 The table or view does not exist.
  Reason: The statement names a table or view that is not in the database.
  Remedy: Check the spelling of the name, create the table first, or connect to the database
    that holds it.

103 The column does not exist.
  Reason: The statement names a column that the table or view does not have.
  Remedy: Check the spelling of the column name and the table it is taken from.

104 The object already exists.
  Reason: A table, view, index or other object of that name is already in the database.
  Remedy: Choose another name, or drop the existing object first.

105 Wrong number of values or columns.
  Reason: The number of values does not match the number of columns in the statement.
  Remedy: Give one value for each column named, or name the columns the values are meant for.

106 The value does not match the data type.
  Reason: A value cannot be converted to the data type of the column or expression it is used
    with, or an operator or function is used with arguments of the wrong type.
  Remedy: Check the data types of the columns and the values or variables bound to them.

107 Division by zero.
  Reason: An expression of the statement divides by zero.
  Remedy: Exclude the rows whose divisor is zero, or test the divisor before dividing.

108 The value is too long for the column.
  Reason: A text or long value is longer than the column or the database allows.
  Remedy: Shorten the value or widen the column.

109 Numeric value out of range.
  Reason: A number is too large or too small for the column or the calculation.
  Remedy: Use a column type with more digits, or check the value.

110 Invalid date or time value.
  Reason: A date or time is not a valid calendar value, or its text is not a date.
  Remedy: Check the value; dates are written year-month-day.

111 Unique key violation: a row with the same key already exists.
  Reason: The row would have the same value in a unique index or primary key as a row that is
    already in the table. The statement was not carried out; the rest of the transaction stands.
  Remedy: Use another key value, or update the existing row instead of inserting a new one.

112 A column that does not allow NULL received no value.
  Reason: The statement leaves a NOT NULL column empty.
  Remedy: Give the column a value. An empty string is stored as NULL.

113 Foreign key violation.
  Reason: The row refers to a row of another table that does not exist, or a row that other rows
    refer to would be deleted or changed.
  Remedy: Insert the referenced row first, or change or delete the referring rows first.

114 Check constraint violated.
  Reason: A value does not meet a condition that the table's definition requires.
  Remedy: Check the table's constraints and the values of the row.

115 Deadlock: the transaction was rolled back.
  Reason: Two transactions waited for each other's locks; the database rolled this one back to
    let the other go on.
  Remedy: Run the transaction again. Keep transactions short and lock rows in the same order.

116 Lock wait time-out.
  Reason: Another transaction held a lock for longer than the lock time-out allows.
  Remedy: Try again later, commit other open transactions sooner, or raise the lock time-out.

117 Serialization failure: the transaction was rolled back.
  Reason: Another transaction changed data that this transaction read under repeatable read; the
    database rolled this transaction back.
  Remedy: Run the transaction again, or use a lower isolation level.

118 Permission denied.
  Reason: The user has no right to carry out this statement on this object.
  Remedy: Ask the database administrator for the right, or connect as another user.

119 The database is read-only.
  Reason: The database or the transaction allows no changes (isolation level RO, or a file that
    cannot be written).
  Remedy: Use another isolation level, or check the rights on the database file.

120 The database is full.
  Reason: The disk or the database has no room left.
  Remedy: Free disk space and try again.

121 The database file is damaged.
  Reason: The database file is not a database or its contents are corrupt.
  Remedy: Restore the database from a backup.

122 The operation was interrupted.
  Reason: The statement was cancelled before it finished.
  Remedy: Run the statement again.

199 The database reported an error.
  Reason: The database reported an error that has no number of its own in this file.
  Remedy: Check the statement and the data it uses; the database administrator can look up the
    error in the database's log.

201 Database not found.
  Reason: The server has no database of that name.
  Remedy: Check the database name, or the [Databases] entry for it in WIN.INI.

202 Cannot reach the database server.
  Reason: The server named in the [Databases] section of WIN.INI does not answer, or the entry
    is not a valid address.
  Remedy: Check that the server is running and that the entry is right.

203 Login failed: wrong user name or password.
  Reason: The database server refused the user name and password.
  Remedy: Check the user name and password. User names and passwords are not checked for SQLite
    databases.

204 The connect text is not valid.
  Reason: The connect text must be database/user/password and have at most 101 characters.
  Remedy: Check the database name, user name and password.

205 No more cursors available.
  Reason: The client has as many cursors open as it allows.
  Remedy: Disconnect cursors that are no longer used.

206 Invalid cursor.
  Reason: The cursor number was never connected or has been disconnected.
  Remedy: Connect before using the cursor.

207 The connection is busy: a call from the yield callback was refused.
  Reason: A call on this connection was made while another call on the same connection was
    still running, from the code that runs while the client waits.
  Remedy: Do not use the same connection while one of its calls is running; use another
    connection, or wait until the running call has returned.

208 The database client has not been started.
  Reason: A connect was tried before the client was initialised or after it was ended.
  Remedy: Start the client first.

209 The connection to the database was lost.
  Reason: The server closed the connection or the network failed.
  Remedy: Connect again.

210 The database name is not valid.
  Reason: A database name may hold letters, digits and _ - . $ #, and must not begin with a
    period; the [Databases] entry must begin with sqlite: or postgresql://.
  Remedy: Correct the database name or its entry in the [Databases] section of WIN.INI.

211 Cannot open the database file.
  Reason: The database file cannot be opened or created.
  Remedy: Check the path and the rights on the file and its folder.

301 No statement is compiled on the cursor.
  Reason: The call needs a compiled statement, and the cursor has none (or it was released).
  Remedy: Compile the statement first.

302 The statement has not been executed.
  Reason: Rows can be fetched only after the statement has been executed.
  Remedy: Execute the statement before fetching.

303 There is no current row.
  Reason: The call needs a fetched row.
  Remedy: Fetch a row first.

304 Column number out of range.
  Reason: The column number is 0 or larger than the number of columns of the select list.
  Remedy: Use a column number from 1 to the number of columns.

305 Bind variable number out of range.
  Reason: The bind number is 0 or larger than the number of placeholders of the statement.
  Remedy: Use bind numbers from 1 to the highest placeholder of the statement.

306 A bind variable has no value.
  Reason: The statement has a placeholder for which no value was bound.
  Remedy: Bind a value for every placeholder before executing.

307 Unsupported program data type.
  Reason: The data type given for a bind or select buffer is not one the client knows.
  Remedy: Use data type 1, 2, 11, 12, 15 or 16.

308 Buffer length not valid.
  Reason: A buffer was missing or its length was 0.
  Remedy: Give a buffer and its length.

309 The value cannot be converted.
  Reason: A column's value does not fit the program data type of its select buffer, for example
    a text that is not a number fetched into a number.
  Remedy: Fetch the column into a string, or convert it in the statement.

310 Result-set mode is not on.
  Reason: Positioning and row counts need result-set mode on the cursor.
  Remedy: Switch result-set mode on before executing the statement.

311 The statement returns no rows.
  Reason: Only a statement with a select list can be fetched from or explained this way.
  Remedy: Fetch only after a SELECT.

312 No long data operation is in progress.
  Reason: Long data was written without starting it for a bind variable first.
  Remedy: Start the long data of the bind variable before writing its pieces.

313 Unknown database parameter.
  Reason: The parameter number is not one the client knows.
  Remedy: Check the parameter number.

314 The parameter cannot be set.
  Reason: The parameter can only be read.
  Remedy: Do not set this parameter.

315 Invalid isolation level.
  Reason: The isolation level must be RR, CS, RL or RO.
  Remedy: Use one of the four levels.

316 Stored command not found.
  Reason: No stored command of that name is in the database.
  Remedy: Check the name, or store the command first.

317 The stored command name is not valid.
  Reason: A stored command name has 1 to 64 letters, digits and _ $ # . characters.
  Remedy: Correct the name.

318 The cursor name is not valid or is in use.
  Reason: Another cursor of the connection has that name, or the name holds characters other
    than letters, digits and _ $ # . .
  Remedy: Choose another name.

319 Restricting a result set is not available.
  Reason: Result-set mode ends only with an empty text.
  Remedy: Give an empty text.

320 Placeholder number out of range.
  Reason: Placeholders are numbered from :1 to :255.
  Remedy: Renumber the placeholders of the statement.

321 The select buffer is too small.
  Reason: A number or date needs up to 12 bytes in its select buffer.
  Remedy: Give the buffer 12 bytes or more.

322 The statement is empty.
  Reason: The text holds no statement.
  Remedy: Give a statement.
