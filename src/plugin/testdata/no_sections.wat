;; A function and nothing else: no global, export or memory section.
(module
  (func (loop (br 0))))
