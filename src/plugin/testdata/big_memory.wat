;; Declares an initial memory of 17 pages (1,114,112 bytes).
(module
  (memory (export "memory") 17)
  (func (export "_start")))
