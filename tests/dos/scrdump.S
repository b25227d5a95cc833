// SCRDUMP.COM: run right after the program under test, it writes what the
// screen shows to SCREEN.DMP: the 4000 bytes of an 80 x 25 text screen at
// B800h:0000 (each cell its character, then its attribute), then the cursor
// of page 0 as column, row, start scan line and end scan line.  Then its own
// segment, where DOS loaded the program before it too, and the vectors of
// INT 1Bh, 23h and 24h (offset, segment), which must not point there.
        .code16
        .section .text, "ax"
        .globl  _start
_start:
        mov     $0x0300, %ax            // BIOS: cursor of page 0
        xor     %bx, %bx
        int     $0x10
        mov     %dl, cursor
        mov     %dh, cursor + 1
        mov     %ch, cursor + 2
        mov     %cl, cursor + 3
        mov     %cs, own_segment

        push    %es
        xor     %ax, %ax
        mov     %ax, %es                // the interrupt vectors at 0000:0000
        mov     $vectors, %di
        mov     $0x1B * 4, %si
        call    .Lcopy_vector
        mov     $0x23 * 4, %si
        call    .Lcopy_vector
        mov     $0x24 * 4, %si
        call    .Lcopy_vector
        pop     %es

        mov     $0x3C00, %ax            // DOS: create the file
        xor     %cx, %cx
        mov     $name, %dx
        int     $0x21
        jc      .Lfailed
        mov     %ax, %bx

        push    %ds
        mov     $0xB800, %ax
        mov     %ax, %ds
        xor     %dx, %dx
        mov     $4000, %cx
        mov     $0x4000, %ax            // DOS: write the cells
        int     $0x21
        pop     %ds
        jc      .Lfailed

        mov     $cursor, %dx
        mov     $vectors_end - cursor, %cx
        mov     $0x4000, %ax            // DOS: write the cursor, segment, vectors
        int     $0x21
        jc      .Lfailed

        mov     $0x3E00, %ax            // DOS: close
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
.Lfailed:
        mov     $0x4C01, %ax
        int     $0x21

// Copies the vector at ES:SI to DS:DI and moves DI on.
.Lcopy_vector:
        mov     %es:(%si), %ax
        mov     %ax, (%di)
        mov     %es:2(%si), %ax
        mov     %ax, 2(%di)
        add     $4, %di
        ret

name:
        .asciz  "SCREEN.DMP"
cursor:
        .byte   0, 0, 0, 0
own_segment:
        .word   0
vectors:
        .word   0, 0, 0, 0, 0, 0
vectors_end:

        .section .note.GNU-stack, "", @progbits
