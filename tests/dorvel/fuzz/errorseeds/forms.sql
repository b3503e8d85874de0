101 First
  Reason: one
     more
  Remedy: two

; comment
99999999999 Big
102
Reason:
